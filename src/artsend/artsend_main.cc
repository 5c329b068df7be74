// artsend: posts one news article, new or as a follow-up.
#include "artsend/posting_dialogue.h"
#include "platform/exit_chain.h"

int main(int argc, char** argv) {
  StartArtsend(argc, argv);
  RunPostingDialogue();
  platform::Halt(0);
}
