// spoolsum: one line per neighbour with its queued command and execute files.
#include "common/config.h"
#include "common/program_info.h"
#include "common/startup.h"
#include "platform/exit_chain.h"
#include "queue/spoolsum.h"

using common::AnswerHelpOrVersion;
using common::RefuseArguments;
using common::ShowBanner;
using common::StartProgram;
using queue::SpoolSummary;

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "spoolsum");
  RefuseArguments(argc, argv, "spoolsum");
  StartProgram(argc, argv);
  ShowBanner("SPOOLSUM");
  SpoolSummary();
  platform::Halt(platform::kExitDone);
}
