#include "platform/platform.h"

#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace platform {

void StartPlatform(int argc, char** argv) {
  SetProgramArguments(argc, argv);
  InstallSignalHandlers();
  ScreenInit();
  TerminalRestore = [] { ResetScreen(); };
  KeyboardInit();
}

}  // namespace platform
