// A test program that starts like the suite's programs, shows its banner and
// then waits in the console dialogue: an edited line, then a Y/N answer. It
// lets the terminal tests press Ctrl-C while a key is awaited.
#include "common/config.h"
#include "common/console.h"
#include "common/startup.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"

using common::AskYesNo;
using common::ColorWrite;
using common::ReadLine;
using common::ShowBanner;
using common::ShowError;
using common::StartProgram;
using common::YesNoEcho;
using common::kAtCursor;
using common::kBlack;
using common::kBlue;
using common::kLightGreen;
using common::kLineEnd;
using common::kNothing;
using common::kWhite;
using common::kYellow;

int main(int argc, char** argv) {
  StartProgram(argc, argv);
  ShowBanner("KEYWAIT");
  platform::HideCursor();
  ColorWrite(kAtCursor, kAtCursor, kYellow, kBlue, "Name: ", kNothing);
  std::string name;
  ReadLine(&name, 20, kLightGreen, kLineEnd);
  ShowError("got " + name);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Sure? ", kNothing);
  bool yes = AskYesNo(YesNoEcho::kEchoAndEndLine);
  platform::Halt(yes ? 0 : 1);
}
