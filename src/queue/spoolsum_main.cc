// spoolsum: one line per neighbour with its queued command and execute files.
#include "common/config.h"
#include "common/program_info.h"
#include "common/startup.h"
#include "platform/exit_chain.h"
#include "queue/spoolsum.h"

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "spoolsum");
  RefuseArguments(argc, argv, "spoolsum");
  StartProgram(argc, argv);
  ShowBanner("SPOOLSUM");
  SpoolSummary();
  platform::Halt(platform::kExitDone);
}
