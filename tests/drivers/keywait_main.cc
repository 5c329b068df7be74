// A test program that starts like the suite's programs, shows its banner and
// then waits in the console dialogue: an edited line, then a Y/N answer. It
// lets the terminal tests press Ctrl-C while a key is awaited.
#include "common/config.h"
#include "common/console.h"
#include "common/startup.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  StartProgram(argc, argv);
  ShowBanner("KEYWAIT");
  platform::HideCursor();
  ColorWrite(0, 0, kYellow, kBlue, "Name: ", kNothing);
  std::string name;
  ReadLine(&name, 20, kLightGreen, 1);
  ShowError("got " + name);
  ColorWrite(0, 0, kWhite, 0, "Sure? ", kNothing);
  bool yes = AskYesNo(1);
  platform::Halt(yes ? 0 : 1);
}
