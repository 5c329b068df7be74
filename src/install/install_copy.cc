/*
 * Copies the suite into an installed tree in three passes: the programs and then the documents
 * into the base folder, and last the control files into folders below the libs path. Begin opens a
 * copy's line on the screen and End closes it, adding to the failure count that MakeInstallCopies
 * returns. The first two passes overwrite what is there, while the third looks at the target
 * before it copies. Nothing here makes a target folder, so the tree has to be laid out first.
 */
#include "install/install_copy.h"

#include <algorithm>

#include "common/console.h"
#include "common/text.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "install/install_screen.h"
#include "platform/screen.h"

namespace install {

using common::DiagnosticLine;

const std::vector<std::string>& SuitePrograms() {
  static const std::vector<std::string> programs = {"artsend", "dialsys", "joblist",
                                                    "spoolsum", "grpdirs", "drello-install"};
  return programs;
}

const std::vector<ControlFile>& SampleControlFiles() {
  static const std::vector<ControlFile> files = {
      {"l.sys", "uucp"}, {"active", "news"},      {"dist", "news"},    {"modrecdg", "news"},
      {"sys", "news"},   {"batcher.cfg", "news"}, {"headers", "news"},
  };
  return files;
}

std::string DataFolder() {
  std::string bin = platform::ProgramDirectory();
  // With the installer in "/opt/x/bin" the prefix is "/opt/x" and the result
  // "/opt/x/share/drello". For "/bin" the slash is at 0, the prefix stays empty and the result is
  // "/share/drello".
  size_t slash = bin.find_last_of('/');
  std::string prefix = (slash == std::string::npos || slash == 0) ? "" : bin.substr(0, slash);
  return prefix + "/share/drello";
}

namespace {

void Begin(const std::string& from, const std::string& to) {
  InstallWrite("Copying " + from + " " + to + " ...");
}

// The end of a copy's line; a copy that failed makes it a diagnostic line,
// is counted, and the installation goes on but is not whole.
void End(int rc, int* failures) {
  if (rc == 0) return InstallLineEnd();
  // Declared ahead of the text and alive until the function returns, so the message and the line
  // end both fall within its scope.
  DiagnosticLine failed;
  InstallWrite(" FAILED. Error " + platform::DosErrorNumber(rc));
  ++*failures;
  InstallLineEnd();
}

// Copies into a folder under the same name, replacing what is there.
void CopyInto(const std::string& folder, const std::string& source, const std::string& name, int* failures) {
  Begin(source, folder);
  End(platform::CopyFile(source, folder + "/" + name), failures);
}

}  // namespace

int MakeInstallCopies(const InstallPaths& paths, const std::string& program_folder,
                      const std::string& data_folder) {
  int failures = 0;
  const std::string base = HostPathOf(WithoutTrailingSeparators(paths.base));
  for (const std::string& program : SuitePrograms())
    CopyInto(base, program_folder + "/" + program, program, &failures);

  std::vector<std::string> docs;
  platform::SearchRec rec;
  for (int rc = platform::FindFirst(data_folder + "/*.doc", platform::kAttrArchive | platform::kAttrReadOnly, &rec,
                                    false);
       rc == 0; rc = platform::FindNext(&rec))
    docs.push_back(rec.name);
  // The search promises no order, so the names are gathered first and sorted to give the same
  // lines on every run.
  std::sort(docs.begin(), docs.end());
  if (docs.empty()) {
    // No document at all counts as one failed copy, reported with the search pattern in place of a
    // file name.
    Begin(data_folder + "/*.doc", base);
    End(platform::kFileNotFound, &failures);
  }
  for (const std::string& doc : docs) CopyInto(base, data_folder + "/" + doc, doc, &failures);

  const std::string libs = HostPathOf(paths.libs);
  for (const ControlFile& file : SampleControlFiles()) {
    std::string source = data_folder + "/" + file.name;
    std::string target = libs + "/" + file.folder + "/" + file.name;
    Begin(source, target);
    platform::FileInfo info;
    int found = platform::GetFileInfo(target, &info);
    // A kept file is no failure and leaves the count alone.
    if (found == platform::kOk && info.is_regular) {
      InstallWrite(" kept (already there)");
      InstallLineEnd();
      continue;
    }
    if (found == platform::kOk) {
      // A folder (or a device, a pipe) where the control file belongs: no
      // program could read it as the file, and nothing may replace it.
      DiagnosticLine failed;
      InstallWrite(info.is_directory ? " FAILED: a folder has its name" : " FAILED: not a plain file");
      InstallLineEnd();
      ++failures;
      continue;
    }
    // Reached on any lookup result other than kOk; if the target cannot be written either, the
    // copy itself reports it.
    End(platform::CopyFile(source, target), &failures);
  }
  return failures;
}

}  // namespace install
