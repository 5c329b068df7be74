// artsend: posts one news article, new or as a follow-up.
#include "artsend/file_article.h"
#include "artsend/posting_dialogue.h"
#include "artsend/sys_file.h"
#include "common/program_info.h"
#include "platform/exit_chain.h"

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "artsend");
  StartArtsend(argc, argv);
  RunPostingDialogue();
  // A posting that was not done in full (a group or a neighbour left out)
  // ends with the failure status.
  platform::Halt(FilingIncomplete || QueueingFailed ? 1 : 0);
}
