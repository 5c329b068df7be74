// artsend: posts one news article, new or as a follow-up.
#include "artsend/posting_dialogue.h"
#include "common/program_info.h"
#include "platform/exit_chain.h"

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "artsend");
  StartArtsend(argc, argv);
  RunPostingDialogue();
  platform::Halt(0);
}
