// The command line of dialsys: dialsys [-x#] [-e] [-p] [-fname] system, with
// -h and -l passed on to the transfer program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dialsys {

struct DialSettings {
  bool usage = false;           // the usage text is shown and nothing else
  std::string system;           // as typed, cut to 8 characters
  int16_t debug_level = 0;      // from -x; non-zero makes the call verbose
  bool run_uuxqt = true;        // cleared by -e
  std::string transfer_options; // each with its leading blank, in order
};

// Reads the arguments (without the program name).
DialSettings ParseDialArguments(const std::vector<std::string>& args);

// The usage text in light green, then the program ends with exit code 2:
// it is shown only for a command line dialsys does not take.
[[noreturn]] void ShowUsageAndEnd();

// "-x" and the debug level as an unsigned 16-bit number, at most 10
// characters; empty for level 0.
std::string DebugOption(int16_t debug_level);

}  // namespace dialsys
