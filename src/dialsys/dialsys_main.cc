// dialsys: calls one neighbour through the modem and hands the line to uucico.
#include "common/config.h"
#include "common/program_info.h"
#include "common/startup.h"
#include "dialsys/command_line.h"
#include "dialsys/dial_run.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"

using common::AnswerHelpOrVersion;
using common::ShowBanner;
using common::StartProgram;
using dialsys::DialOutRun;
using dialsys::DialSettings;
using dialsys::ParseDialArguments;
using dialsys::ShowUsageAndEnd;

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "dialsys");
  StartProgram(argc, argv);
  ShowBanner("DialSys");
  DialSettings settings = ParseDialArguments(platform::ProgramArguments());
  // ShowUsageAndEnd does not return, so the settings of a bad command line, which may be half
  // filled, do not reach DialOutRun.
  if (settings.usage) ShowUsageAndEnd();
  // A failed call, or a uucico or uuxqt that ends with a non-zero status, gives kExitNotDone.
  platform::Halt(DialOutRun(settings) ? platform::kExitDone : platform::kExitNotDone);
}
