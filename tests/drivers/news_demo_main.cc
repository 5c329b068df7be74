// news_demo: a test and benchmark driver for the news units, not installed.
// It starts the units as artsend does (configuration, header table, news
// log and active file) and then does one thing:
//   news_demo load              prints the number of groups loaded
//   news_demo find NAME         prints the group's line, or "none"
//   news_demo raise NAME...     raises each group's high number by one
//                               (RaiseHigh), so the exit step saves; a
//                               group that is full is an error line
//   news_demo seq [COUNT]       hands out COUNT sequence numbers (default 1)
//   news_demo page FILE [v][x]  shows an article (v verbose, x ROT13) and
//                               prints the key that ended the display
//   news_demo scan FILE NAME... records an article's header values
//                               (RecordArticleHeaders) and prints the
//                               value of each named header
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/startup.h"
#include "common/text.h"
#include "news/active.h"
#include "news/header_table.h"
#include "news/reader_pager.h"
#include "news/sequence.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"

using common::ColorWrite;
using common::NewLine;
using common::ShowError;
using common::StartProgram;
using common::kAtCursor;
using common::kBlack;
using common::kLineEnd;
using common::kWhite;
using news::FindGroup;
using news::GroupEntry;
using news::GroupFull;
using news::GroupList;
using news::HeaderValue;
using news::LoadHeaderSettings;
using news::NextSequence;
using news::PageArticle;
using news::PagerOptions;
using news::RaiseHigh;
using news::RecordArticleHeaders;
using news::ShowGroupFull;
using news::StartNews;

namespace {

void Say(const std::string& text) { ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, text, kLineEnd); }

// The group's line as the active file holds it.
std::string GroupLine(const GroupEntry& g) {
  return std::string(g.WholeName()) + ";" + std::string(g.WholeDistribution()) + ";" + std::to_string(g.Expire) +
         ";" + std::to_string(g.Low) + ";" + std::to_string(g.High);
}

}  // namespace

int main(int argc, char** argv) {
  StartProgram(argc, argv);
  LoadHeaderSettings();
  StartNews();
  const std::vector<std::string>& args = platform::ProgramArguments();
  std::string command = args.empty() ? "load" : args[0];
  if (command == "load") {
    long count = 0;
    for (GroupEntry* g = GroupList; g; g = g->Next()) ++count;
    Say("groups: " + std::to_string(count));
  } else if (command == "find" && args.size() >= 2) {
    GroupEntry* g = FindGroup(args[1]);
    Say(g ? GroupLine(*g) : "none");
  } else if (command == "raise" && args.size() >= 2) {
    for (size_t i = 1; i < args.size(); ++i) {
      GroupEntry* g = FindGroup(args[i]);
      if (!g) {
        ShowError("No such group " + args[i]);
        platform::Halt(0);
      }
      if (GroupFull(*g)) {
        ShowGroupFull(*g);
        continue;
      }
      RaiseHigh(*g, g->High + 1);
      Say(GroupLine(*g));
    }
  } else if (command == "seq") {
    long count = args.size() >= 2 ? std::atol(args[1].c_str()) : 1;
    for (long i = 0; i < count; ++i) Say("seq: " + NextSequence());
  } else if (command == "page" && args.size() >= 2) {
    PagerOptions options;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "v") options.verbose = true;
      if (args[i] == "x") options.rot13 = true;
    }
    char key = PageArticle(args[1], options);
    NewLine();
    Say(std::string("Key: ") + key);
  } else if (command == "scan" && args.size() >= 2) {
    RecordArticleHeaders(args[1]);
    for (size_t i = 2; i < args.size(); ++i) Say(args[i] + "=" + HeaderValue(args[i]));
  } else {
    ShowError("unknown command");
  }
  platform::Halt(0);
}
