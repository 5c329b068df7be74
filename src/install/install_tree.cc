/*
 * Each folder of the tree goes through the path walk to the single-folder maker, which does the
 * disk work and reporting; the first failure returns straight up, and folders already made stay.
 */
#include "install/install_tree.h"

#include "common/console.h"
#include "common/text.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "install/install_screen.h"
#include "platform/screen.h"

namespace install {

using common::DiagnosticLine;

bool MakeInstallDirectory(const std::string& folder) {
  platform::FileInfo info;
  // A plain file of this name does not pass: MakeDirectory is still tried and its result decides.
  if (platform::GetFileInfo(folder, &info) == 0 && info.is_directory) return true;
  InstallWrite("Creating \"" + folder + "\"...");
  int rc = platform::MakeDirectory(folder);
  if (rc == 0) {
    InstallWrite(" OK");
    InstallLineEnd();
    return true;
  }
  DiagnosticLine failed;
  InstallWrite(" FAILED. Error " + platform::DosErrorNumber(rc));
  InstallLineEnd();
  return false;
}

bool MakeInstallPath(const std::string& folder) {
  // Starting at 1 skips a leading slash, which would give an empty prefix: "/a/b" makes "/a" here
  // and "/a/b" after the loop.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (!MakeInstallDirectory(folder.substr(0, slash))) return false;
  }
  return MakeInstallDirectory(folder);
}

bool MakeInstallTree(const InstallPaths& p) {
  const std::string spool = HostPathOf(p.spool);
  const std::string libs = HostPathOf(p.libs);
  // spool + "/uucp" needs no entry: MakeInstallPath makes it on the way to "/uucp/tmp".
  const std::string tree[] = {
      HostPathOf(p.base),
      spool,
      spool + "/mail",
      spool + "/uucp/tmp",
      spool + "/news/newsrc",
      spool + "/batch",
      libs,
      libs + "/news",
      libs + "/uucp",
      HostPathOf(p.sig),
      HostPathOf(p.news),
      HostPathOf(p.pub),
  };
  for (const std::string& folder : tree)
    if (!MakeInstallPath(folder)) return false;
  return true;
}

}  // namespace install
