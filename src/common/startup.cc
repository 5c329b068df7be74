/*
 * Runs the start-up steps in a fixed order: the path separator is set before the configuration
 * loads.
 */
#include "common/startup.h"

#include "common/config.h"
#include "common/console.h"
#include "common/paths.h"
#include "platform/platform.h"

namespace common {

void StartProgram(int argc, char** argv, ConfigChecks checks) {
  platform::StartPlatform(argc, argv);
  StartConsole();
  StartPaths();
  LoadConfiguration(checks);
}

}  // namespace common
