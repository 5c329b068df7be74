// drello-rnews: files the news batches the neighbours send. uuxqt runs it
// as rnews with a batch on its standard input; files named on the command
// line are read instead, one after the other ("-" is the standard input).
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/fdlib.h"
#include "common/program_info.h"
#include "common/startup.h"
#include "news/active.h"
#include "platform/exit_chain.h"
#include "platform/text_file.h"
#include "rnews/receive.h"

using common::AnswerHelpOrVersion;
using common::FdAssign;
using common::FdClose;
using common::FdReport;
using common::FdReset;
using common::HelpText;
using common::ConfigChecks;
using common::StartProgram;
using common::kOpening;
using news::StartNews;
using rnews::KeepBad;
using rnews::Receiver;

namespace {

constexpr const char* kProgram = "drello-rnews";
constexpr const char* kStandardInput = "-";

// An option the program does not know: the usage on standard error, exit
// code 2, before anything is read.
void RefuseOptions(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.size() < 2 || arg[0] != '-') continue;
    std::string usage = HelpText(kProgram);
    usage = usage.substr(0, usage.find('\n') + 1);
    std::string text = std::string(kProgram) + ": unknown option " + arg + "\n" + usage + "Try '" + kProgram +
                       " --help' for more.\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    std::exit(platform::kExitUsage);
  }
}

// Reads a whole input into *block; false after the diagnostic line.
bool ReadInput(const std::string& arg, std::string* name, platform::TextBlock* block) {
  platform::TextFile f;
  if (arg == kStandardInput) {
    f.name = "standard input";
    if (!FdReport(static_cast<int16_t>(platform::TextResetStandardInput(f)), f.name, kOpening)) return false;
  } else {
    FdAssign(f, arg);
    if (!FdReset(f)) return false;
  }
  *name = f.name;
  platform::TextReadAll(f, block);
  return FdClose(f);
}

}  // namespace

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, kProgram);
  std::vector<std::string> inputs(argv + 1, argv + argc);
  RefuseOptions(inputs);
  if (inputs.empty()) inputs.push_back(kStandardInput);
  StartProgram(argc, argv, ConfigChecks::kSiteOnly);
  StartNews();
  Receiver receiver;
  bool open = receiver.Open();
  for (const std::string& input : inputs) {
    std::string name;
    platform::TextBlock block;
    if (!ReadInput(input, &name, &block)) continue;
    if (open) {
      receiver.Take(block.text(), name);
    } else if (block.size > 0) {
      // Without the history a duplicate could not be told: nothing is
      // filed, and what came is kept.
      KeepBad(block.text(), name + ": not taken, the history could not be opened");
    }
  }
  receiver.Finish();
  platform::Halt(platform::kExitDone);
}
