// drello-expire: removes the articles older than their group's expiry,
// raises the groups' low numbers and trims the history; run from cron.
#include <cstdio>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "common/startup.h"
#include "expire/expire.h"
#include "news/active.h"
#include "platform/clock.h"
#include "platform/exit_chain.h"

using common::AnswerHelpOrVersion;
using common::HelpText;
using common::ConfigChecks;
using common::StartProgram;
using expire::ExpireArticles;
using expire::ExpireOptions;
using expire::ParseExpireArguments;
using expire::PruneHistory;
using news::LoadActive;

namespace {

[[noreturn]] void UsageError(const std::string& problem) {
  std::string usage = HelpText("drello-expire");
  usage = usage.substr(0, usage.find('\n') + 1);
  std::string text = "drello-expire: " + problem + "\n" + usage + "Try 'drello-expire --help' for more.\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  std::exit(platform::kExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv, "drello-expire");
  ExpireOptions options;
  std::string problem;
  if (!ParseExpireArguments(std::vector<std::string>(argv + 1, argv + argc), &options, &problem)) UsageError(problem);
  StartProgram(argc, argv, ConfigChecks::kSiteOnly);
  // The active file is written back by the exit step when a low number
  // rose; a dry run changes none.
  LoadActive();
  const long long now = platform::EpochSeconds();
  ExpireArticles(options, now);
  PruneHistory(options, now);
  platform::Halt(platform::kExitDone);
}
