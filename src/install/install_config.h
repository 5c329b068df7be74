// The first drello.cfg of a new site: seventeen "key;value" lines, keys in
// lower case, the names left empty for the user to fill in.
#pragma once

#include <string>
#include <vector>

#include "install/install_paths.h"

namespace install {

// The lines, in their order; editor is the path of the host's editor.
std::vector<std::string> InstallConfigLines(const InstallPaths& paths, const std::string& editor);

// The editor drello.cfg names: vi from PATH, else where Debian puts it.
std::string HostEditor();

// The host path of the site's drello.cfg.
std::string InstallConfigPath(const InstallPaths& paths);

// Writes drello.cfg when the site has none. False after the file
// diagnostic when it could not be written.
bool WriteInstallConfig(const InstallPaths& paths);

}  // namespace install
