/*
 * Turns the argument list into a DialSettings record, prints the usage text, and rebuilds the
 * debug option for the transfer program's command line. Parsing reports a bad command line only
 * through the usage flag, and stops there, so the other fields may be half filled. The caller must
 * check that flag before it uses them.
 */
#include "dialsys/command_line.h"

#include "common/console.h"
#include "common/text.h"
#include "platform/exit_chain.h"

namespace dialsys {

using common::ColorWrite;
using common::Cut;
using common::Diagnostic;
using common::DiagnosticLine;
using common::IntToText;
using common::TextToInt;
using common::UpperCase;
using common::kAtCursor;
using common::kBlack;
using common::kLightGreen;
using common::kLineEnd;
using common::kTextCapacity;

DialSettings ParseDialArguments(const std::vector<std::string>& args) {
  DialSettings s;
  bool named = false;
  if (args.empty()) s.usage = true;
  for (const std::string& arg : args) {
    if (s.usage) break;
    if (!arg.empty() && arg[0] == '-') {
      // Letters match in either case, so -X3 and -x3 are the same. A lone "-" has no letter and
      // becomes '\0', which lands in the default case.
      char letter = arg.size() > 1 ? UpperCase(arg.substr(1, 1))[0] : '\0';
      std::string value = arg.size() > 2 ? arg.substr(2) : "";
      switch (letter) {
        case 'X':
          if (!TextToInt(value, &s.debug_level)) s.usage = true;
          break;
        case 'E': s.run_uuxqt = false; break;
        case 'P': s.transfer_options += " -p"; break;
        case 'F': s.transfer_options += " -f" + value; break;
        case 'H': s.transfer_options += " -h"; break;
        case 'L': s.transfer_options += " -l" + value; break;
        // Only the options above are passed on: another is a usage error,
        // never a word a transfer program might take for something else.
        default: s.usage = true; break;
      }
      continue;
    }
    // A second word without a dash is an error: one run calls one system.
    if (named) s.usage = true;
    named = true;
    s.system = Cut(arg, 8);
  }
  if (!named) s.usage = true;
  s.transfer_options = Cut(s.transfer_options, kTextCapacity);
  return s;
}

void ShowUsageAndEnd() {
  static const char* const kLines[] = {
      "Usage: dialsys [-x#] [-e] [-p] [-fname] system",
      "",
      "       -x#    : debug level #",
      "       -p     : passed on to uucico",
      "       -e     : do not run uuxqt after transfer",
      "       -fname : passed on to uucico as -fname",
      "",
  };
  {
    // Asked for by a wrong command line: to standard error when the output
    // is not a terminal.
    DiagnosticLine usage(Diagnostic::kKeepsStatus);
    for (const char* line : kLines) ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, line, kLineEnd);
  }
  // The inner block ends the DiagnosticLine's lifetime before Halt, since control does not come
  // back here.
  platform::Halt(platform::kExitUsage);
}

std::string DebugOption(int16_t debug_level) {
  if (debug_level == 0) return "";
  // The cast makes a negative level unsigned: -1 becomes 65535 and gives "-x65535", seven
  // characters, within the cut at 10.
  return Cut("-x" + IntToText(static_cast<uint16_t>(debug_level)), 10);
}

}  // namespace dialsys
