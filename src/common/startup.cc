#include "common/startup.h"

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "platform/platform.h"

void StartProgram(int argc, char** argv) {
  platform::StartPlatform(argc, argv);
  StartFdlib();
  StartConsole();
  StartFileLocation();
  StartPaths();
  LoadConfiguration();
}

void StartProgramPathsFirst(int argc, char** argv) {
  platform::StartPlatform(argc, argv);
  StartFdlib();
  StartConsole();
  StartPaths();
  StartFileLocation();
  LoadConfiguration();
}
