// grpdirs: creates the directory of every newsgroup of the active file.
#include "common/console.h"
#include "common/program_info.h"
#include "common/startup.h"
#include "grpdirs/grpdirs.h"
#include "news/active.h"
#include "news/header_table.h"
#include "platform/exit_chain.h"

using common::AnswerHelpOrVersion;
using common::RefuseArguments;
using common::StartProgram;
using news::LoadHeaderSettings;
using news::StartNews;
using grpdirs::MakeGroupDirectories;

// Runs the start-up steps in order and then the directory pass. A step that fails ends the program
// itself, so the last line is reached, with exit code 0, when every group was handled.
int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "grpdirs");
  RefuseArguments(argc, argv, "grpdirs");
  StartProgram(argc, argv);
  LoadHeaderSettings();
  StartNews();
  MakeGroupDirectories();
  platform::Halt(platform::kExitDone);
}
