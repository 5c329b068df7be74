// dialsys's command line (arguments separated by NUL bytes in the input):
// the system name is at most 8 characters, the options passed on to the
// transfer program each begin with a blank and a dash and stay within a
// line, the debug option within 10 characters, and a line without exactly
// one system is the usage text.
#include <cstdio>
#include <cstdlib>

#include "dialsys/command_line.h"
#include "fuzz_support.h"

using dialsys::DebugOption;
using dialsys::DialSettings;
using dialsys::ParseDialArguments;
using dialsys::ShowUsageAndEnd;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = fuzz::SplitAtNul(data, size);
  if (size == 0) args.clear();
  DialSettings s;
  if (fuzz::Run([&] { s = ParseDialArguments(args); }) != -1) fuzz::Fail("parsing the arguments ended the program");
  size_t names = 0;
  for (const std::string& a : args)
    if (a.empty() || a[0] != '-') ++names;
  if (!s.usage && names != 1) fuzz::Fail("not one system name, yet no usage text");
  if (!s.usage && s.system.empty() && !args.empty() && names == 1) {
    for (const std::string& a : args)
      if ((a.empty() || a[0] != '-') && !a.empty()) fuzz::Fail("the system name was lost");
  }
  if (s.system.size() > 8) fuzz::Fail("system name longer than 8: " + s.system);
  if (s.transfer_options.size() > 255) fuzz::Fail("transfer options longer than a line");
  if (!s.transfer_options.empty() && s.transfer_options.rfind(" -", 0) != 0)
    fuzz::Fail("transfer options do not begin with \" -\": " + s.transfer_options);
  if (DebugOption(s.debug_level).size() > 10) fuzz::Fail("debug option longer than 10");
  if ((s.debug_level == 0) != DebugOption(s.debug_level).empty()) fuzz::Fail("debug option and level disagree");
  if (s.usage) {
    int code = fuzz::Run(ShowUsageAndEnd);
    if (code != 2) fuzz::Fail("the usage text did not end the program with the usage status 2");
    if (fuzz::Output().find("Usage: dialsys") == std::string::npos) fuzz::Fail("no usage text");
  }
  return 0;
}
