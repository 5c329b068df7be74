// The start-up of the programs that read drello.cfg: the platform, the
// console, the paths, then the configuration.
#pragma once

#include "common/config.h"

namespace common {

void StartProgram(int argc, char** argv, ConfigChecks checks = ConfigChecks::kAll);

}  // namespace common
