#include "install/install_config.h"

#include "common/config_keys.h"
#include "common/replace_file.h"
#include "platform/environment.h"
#include "platform/text_file.h"

namespace install {

using common::ReplaceTextFile;
namespace config = common::config;

std::vector<std::string> InstallConfigLines(const InstallPaths& p, const std::string& editor) {
  // The keys, their order and the fixed values come from the key table the
  // programs read drello.cfg by; the installer gives the site's paths.
  return config::NewConfigLines([&](const config::ConfigKey& key) -> std::string {
    std::string_view name = key.name;
    if (name == "SPOOL") return HostPathOf(p.spool);
    if (name == "LOGFILE") return HostPathOf(p.log_file);
    if (name == "LIBDIR") return HostPathOf(p.libs);
    if (name == "SIGDIR") return HostPathOf(p.sig);
    if (name == "NEWS") return HostPathOf(p.news);
    if (name == "PUBDIR") return HostPathOf(p.pub);
    if (name == "EPATH") return editor;
    return "";
  });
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

}  // namespace install
