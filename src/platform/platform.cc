#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace platform {

namespace {

// A standard stream that was closed gets /dev/null for reading, so that no
// file the program opens takes its number: closed input reads as its end,
// and writing to closed output fails as it should.
void HoldStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace

void StartPlatform(int argc, char** argv) {
  HoldStandardStreams();
  SetProgramArguments(argc, argv);
  InstallSignalHandlers();
  StopWhenMemoryRunsOut();
  ScreenInit();
  AddExitStep(RestoreTerminal);
}

}  // namespace platform
