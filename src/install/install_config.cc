#include "install/install_config.h"

#include "common/replace_file.h"
#include "platform/environment.h"
#include "platform/text_file.h"

std::vector<std::string> InstallConfigLines(const InstallPaths& p, const std::string& editor) {
  return {
      "sysname;",
      "logname;",
      "user;",
      "handle;",
      "spool;" + HostPathOf(p.spool),
      "logfile;" + HostPathOf(p.log_file),
      "organization;",
      "smarthost;",
      "libdir;" + HostPathOf(p.libs),
      "sigdir;" + HostPathOf(p.sig),
      "news;" + HostPathOf(p.news),
      "pubdir;" + HostPathOf(p.pub),
      "oinit;AT L3 M1 S11=42 X4",
      "iinit;AT M1 S0=1",
      "port;0",
      "ename;vi",
      "epath;" + editor,
  };
}

std::string HostEditor() {
  std::string vi = platform::FindOnPath("vi");
  return vi.empty() ? "/usr/bin/vi" : vi;
}

std::string InstallConfigPath(const InstallPaths& paths) {
  return HostPathOf(WithoutTrailingSeparators(paths.base)) + "/drello.cfg";
}

bool WriteInstallConfig(const InstallPaths& paths) {
  // Written whole or not at all: a full disk never leaves a drello.cfg cut
  // short that the programs would then read.
  std::vector<std::string> lines = InstallConfigLines(paths, HostEditor());
  return ReplaceTextFile(InstallConfigPath(paths), [&](platform::TextFile& f) {
    for (const std::string& line : lines) platform::TextWriteLine(f, line);
  });
}
