// joblist: the queued jobs of every neighbour, and deleting one.
#include "common/config.h"
#include "common/program_info.h"
#include "common/startup.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "queue/joblist.h"

using common::AnswerHelpOrVersion;
using common::ShowBanner;
using common::StartProgram;
using queue::RunJoblist;

// Help and version requests are answered from the raw arguments before start-up and banner. The
// closing Halt is reached only when RunJoblist returns without ending the program itself.
int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "joblist");
  StartProgram(argc, argv);
  ShowBanner("JOBLIST");
  RunJoblist(platform::ProgramArguments());
  platform::Halt(platform::kExitDone);
}
