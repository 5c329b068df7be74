// The installation's folder tree: every folder that is missing is made and
// reported on its own "Creating" line; folders that exist pass silently.
#pragma once

#include <string>

#include "install/install_paths.h"

namespace install {

// Makes one folder (a host path) unless it exists. False, after the
// "FAILED" line with the DOS error number, when it could not be made.
bool MakeInstallDirectory(const std::string& folder);

// Makes every missing folder on the way to folder, from the left, then
// folder itself. False at the first that could not be made.
bool MakeInstallPath(const std::string& folder);

// The whole tree in its order: base, spool and its mail, uucp/tmp,
// news/newsrc and batch folders, libs with news and uucp, sig, news and
// public. False at the first folder that could not be made.
bool MakeInstallTree(const InstallPaths& paths);

}  // namespace install
