#include "common/startup.h"

#include "common/config.h"
#include "common/console.h"
#include "common/paths.h"
#include "platform/platform.h"

void StartProgram(int argc, char** argv) {
  platform::StartPlatform(argc, argv);
  StartConsole();
  StartPaths();
  LoadConfiguration();
}
