// The copies of an installation: the suite's programs from the installer's
// own folder, the documentation and the sample control files from the
// suite's data folder. Each copy is one "Copying" line; the installer copies
// the bytes itself (no shell, no command processor), so nothing typed can
// run. A copy that fails says why on its line and the installation goes on.
// The programs and the documentation are replaced (an upgrade); a control
// file the site already has is its own and is kept.
#pragma once

#include <string>
#include <vector>

#include "install/install_paths.h"

namespace install {

// The suite's programs, in the order they are copied.
const std::vector<std::string>& SuitePrograms();

// The sample control files: the name in the data folder and the folder
// below the libs path it goes into.
struct ControlFile {
  const char* name;
  const char* folder;
};
const std::vector<ControlFile>& SampleControlFiles();

// The suite's data folder: share/drello beside the folder of the installer
// (<prefix>/bin and <prefix>/share/drello, also in a build folder).
std::string DataFolder();

// Makes every copy; source_programs is the folder the programs come from.
// Returns how many copies failed (each has said why on its line).
int MakeInstallCopies(const InstallPaths& paths, const std::string& program_folder,
                       const std::string& data_folder);

}  // namespace install
