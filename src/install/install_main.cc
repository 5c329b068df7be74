// drello-install: lays out a new DRELLO site, copies the suite into it and
// writes its first drello.cfg.
#include "common/console.h"
#include "common/paths.h"
#include "common/program_info.h"
#include "install/installer.h"
#include "platform/exit_chain.h"
#include "platform/platform.h"

using common::AnswerHelpOrVersion;
using common::RefuseArguments;
using common::StartConsole;
using common::StartPaths;
using install::RunInstaller;

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "drello-install");
  RefuseArguments(argc, argv, "drello-install");
  platform::StartPlatform(argc, argv);
  StartConsole();
  StartPaths();
  platform::Halt(RunInstaller() ? platform::kExitDone : platform::kExitNotDone);
}
