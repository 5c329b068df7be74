// artsend: posts one news article, new or as a follow-up.
#include "artsend/posting_dialogue.h"
#include "common/program_info.h"
#include "platform/exit_chain.h"

using common::AnswerHelpOrVersion;
using common::RefuseArguments;
using artsend::RunPostingDialogue;
using artsend::StartArtsend;

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "artsend");
  RefuseArguments(argc, argv, "artsend");
  StartArtsend(argc, argv);
  // The article was posted when filing stored it in a group and nothing of
  // the posting was left out (a group or a neighbour). Every other way the
  // dialogue ends (a group not found, a moderated group, Abort, a "no" to
  // the article shown) leaves the work not done, as does any error line
  // shown on the way.
  bool posted = RunPostingDialogue();
  platform::Halt(posted ? platform::kExitDone : platform::kExitNotDone);
}
