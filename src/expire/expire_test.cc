// drello-expire run on a scratch site whose article files have known
// times; the article header reading and the command line on their own.
#include "expire/expire.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>
#include <thread>

#include "news/active.h"
#include "news/filing.h"
#include "news/history.h"
#include "platform/file_lock.h"
#include "support/news_site.h"

namespace expire {

namespace {

using news_test::Site;
using testsupport::RunResult;

constexpr long kDay = 24 * 60 * 60;

// Gives a file of the site a modification time so many seconds ago.
void Age(const Site& site, const std::string& name, long seconds) {
  time_t when = time(nullptr) - seconds;
  utimbuf times{when, when};
  ASSERT_EQ(utime((site / name).c_str(), &times), 0) << name;
}

// An article file in the news tree, written some days ago.
void Article(const Site& site, const std::string& file, const std::string& headers, double days_old) {
  site.WriteFile("news/" + file, headers + "\nBody of " + file + "\n");
  Age(site, "news/" + file, static_cast<long>(days_old * kDay));
}

RunResult Expire(const Site& site, const std::vector<std::string>& args = {}) {
  testsupport::RunOptions options;
  options.args = args;
  options.env = {"DRELLO=" + site.root()};
  options.cwd = site.root();
  options.separate_stderr = true;
  return testsupport::RunProgram(testsupport::ProgramPath("drello-expire"), options);
}

// The files below the news folder.
std::set<std::string> NewsFiles(const Site& site) {
  std::set<std::string> files;
  for (const std::string& f : site.Files())
    if (f.rfind("news/", 0) == 0) files.insert(f.substr(5));
  return files;
}

// The paths a dry run lists ("would remove PATH", PATH below the news
// folder; anything after the path is left off).
std::set<std::string> WouldRemove(const Site& site, const std::string& output) {
  std::set<std::string> files;
  const std::string prefix = "would remove " + (site / "news/");
  size_t at = 0;
  while ((at = output.find(prefix, at)) != std::string::npos) {
    at += prefix.size();
    size_t end = output.find_first_of(" \n", at);
    files.insert(output.substr(at, end - at));
  }
  return files;
}

// A site with groups of different expiries: cross-posted articles, copies
// that are not the same article, files that are no articles, filing
// temporaries young and old.
class ExpireSite : public ::testing::Test {
 protected:
  void SetUp() override {
    // misc.long comes first: a copy removed there on account of comp.old,
    // later in the file, still raises its low number.
    site_.WriteFile("lib/news/active",
                    "misc.long;world;60;1;4\n"
                    "comp.old;world;10;1;5\n"
                    "comp.keep;world;0;1;2\n"
                    "empty.grp;world;5;0;0\n"
                    "gone.grp;world;5;3;8\n"
                    "full.grp;world;5;10;4294967295\n"
                    "nofolder.grp;world;5;2;7\n");
    const std::string xref1 = "Message-ID: <one@marmot>\nXref: marmot comp.old:1 misc.long:2 comp.keep:1\n";
    Article(site_, "comp/old/1", "Newsgroups: comp.old,misc.long,comp.keep\n" + xref1, 20);
    // Its Xref names misc.long:3, which holds another article.
    Article(site_, "comp/old/2", "Message-ID: <two@marmot>\nXref: marmot comp.old:2 misc.long:3\n", 20);
    Article(site_, "comp/old/3", "Message-ID: <three@marmot>\n", 11);
    Article(site_, "comp/old/4", "Message-ID: <four@marmot>\n", 9);
    // No Message-ID: its Xref cannot tell the copy named to be the same.
    Article(site_, "comp/old/5", "Subject: none\nXref: marmot comp.old:5 misc.long:4\n", 20);
    Article(site_, "comp/old/notes", "Subject: not an article number\n", 400);
    Article(site_, "comp/old/007", "Message-ID: <zero@marmot>\n", 400);
    Article(site_, "comp/old/.filing.a1B2c3", "Message-ID: <killed@marmot>\n", 2);
    Article(site_, "comp/old/.filing.x9Y8z7", "Message-ID: <writing@marmot>\n", 0.05);
    Article(site_, "misc/long/1", "message-id: <old@marmot>\n", 70);
    Article(site_, "misc/long/2", "Newsgroups: comp.old,misc.long,comp.keep\n" + xref1, 20);
    Article(site_, "misc/long/3", "Message-ID: <other@marmot>\n", 20);
    Article(site_, "misc/long/4", "Subject: none\nXref: marmot comp.old:5 misc.long:4\n", 20);
    Article(site_, "comp/keep/1", "Newsgroups: comp.old,misc.long,comp.keep\n" + xref1, 20);
    Article(site_, "comp/keep/2", "Message-ID: <ancient@marmot>\n", 400);
    site_.MakeDir("news/empty/grp");
    Article(site_, "gone/grp/8", "Message-ID: <gone@marmot>\n", 6);
    Article(site_, "full/grp/4294967295", "Message-ID: <last@marmot>\n", 6);
  }

  Site site_;
};

TEST_F(ExpireSite, RemovesExpiredArticlesWithTheirCopiesAndRaisesLowNumbers) {
  RunResult run = Expire(site_);
  EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
  EXPECT_EQ(NewsFiles(site_), (std::set<std::string>{
                                  "comp/keep/2",                  // never expires
                                  "comp/old/.filing.x9Y8z7",      // a filing may still be writing it
                                  "comp/old/007", "comp/old/notes",  // no article numbers
                                  "comp/old/4",                   // 9 days old, the group keeps 10
                                  "misc/long/3",                  // another article than the Xref says
                                  "misc/long/4",                  // named by an article without Message-ID
                              }));
  // The low numbers rise to the lowest article left; a group left empty
  // gets the number its next article will have, a full one stays within
  // 32 bits, one that never had an article keeps 0, one without a folder
  // stays as it was. The high numbers never change.
  EXPECT_EQ(site_.ReadFile("lib/news/active"),
            "misc.long;world;60;3;4\n"
            "comp.old;world;10;4;5\n"
            "comp.keep;world;0;2;2\n"
            "empty.grp;world;5;0;0\n"
            "gone.grp;world;5;9;8\n"
            "full.grp;world;5;4294967295;4294967295\n"
            "nofolder.grp;world;5;2;7\n");
  EXPECT_EQ(run.output,
            "misc.long: 2 removed, low number 3\n"
            "comp.old: 4 removed, low number 4\n"
            "comp.keep: 1 removed, low number 2\n"
            "gone.grp: 1 removed, low number 9\n"
            "full.grp: 1 removed, low number 4294967295\n"
            "9 articles removed from 5 groups\n"
            "history: none\n");
  EXPECT_EQ(run.errors, "Warning: Removed " + (site_ / "news/comp/old/.filing.a1B2c3") +
                            ", left by a filing that did not finish.\n");

  // Run again: nothing more to do, nothing changes.
  std::string active = site_.ReadFile("lib/news/active");
  run = Expire(site_);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.output, "0 articles removed from 0 groups\nhistory: none\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(site_.ReadFile("lib/news/active"), active);
}

TEST_F(ExpireSite, DryRunListsTheSameFilesAndChangesNothing) {
  std::set<std::string> before = NewsFiles(site_);
  const std::string active = site_.ReadFile("lib/news/active");
  struct stat lib_before;
  ASSERT_EQ(stat((site_ / "lib/news").c_str(), &lib_before), 0);
  RunResult dry = Expire(site_, {"-n"});
  EXPECT_EQ(dry.exit_code, 0) << dry.output << dry.errors;
  EXPECT_EQ(dry.errors, "");
  EXPECT_EQ(NewsFiles(site_), before);
  EXPECT_EQ(site_.ReadFile("lib/news/active"), active);
  EXPECT_EQ(site_.Names("lib/news"), (std::vector<std::string>{"active", "headers"})) << "no file made";
  EXPECT_NE(dry.output.find("would remove " + (site_ / "news/comp/old/.filing.a1B2c3") +
                            " (left by a filing that did not finish)\n"),
            std::string::npos)
      << dry.output;

  RunResult run = Expire(site_);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  std::set<std::string> after = NewsFiles(site_), removed;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(removed, removed.end()));
  EXPECT_EQ(WouldRemove(site_, dry.output), removed);
  EXPECT_EQ(removed.size(), 10u) << "nine articles and a filing's temporary";
}

TEST_F(ExpireSite, AFolderThatCannotBeReadIsReportedAndTheRestDone) {
  site_.WriteFile("lib/news/active", site_.ReadFile("lib/news/active") + "bad.grp;world;5;1;1\nlinked.grp;world;5;1;1\n");
  site_.WriteFile("news/bad/grp", "a file where the group's folder belongs\n");
  Article(site_, "elsewhere/1", "Message-ID: <elsewhere@marmot>\n", 30);
  site_.MakeDir("news/linked");
  ASSERT_EQ(symlink((site_ / "news/elsewhere").c_str(), (site_ / "news/linked/grp").c_str()), 0);
  RunResult run = Expire(site_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.errors.find("Error: Cannot read the folder " + (site_ / "news/bad/grp") +
                            ": error 5 (access denied).\n"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("Error: The folder " + (site_ / "news/linked/grp") +
                            " of linked.grp is reached through a symbolic link"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(site_.Exists("news/elsewhere/1")) << "nothing is removed through a link";
  EXPECT_FALSE(site_.Exists("news/comp/old/1")) << "the other groups are still expired";
  EXPECT_NE(site_.ReadFile("lib/news/active").find("comp.old;world;10;4;5\n"), std::string::npos);
}

TEST_F(ExpireSite, WaitsForTheFilingLock) {
  platform::FileLock lock;
  ASSERT_EQ(platform::LockExclusive(site_ / "lib/news/active", &lock), 0);
  bool untouched_while_locked = false;
  std::thread filing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    untouched_while_locked = site_.Exists("news/comp/old/1") && site_.Exists("news/misc/long/1");
    platform::Unlock(&lock);
  });
  RunResult run = Expire(site_);
  filing.join();
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_TRUE(untouched_while_locked) << "an article was removed while a filing held the lock";
  EXPECT_FALSE(site_.Exists("news/comp/old/1"));
}

// The history drops what arrived before the longest expiry (30 days here;
// a group that never expires does not count) plus the margin.
TEST(ExpireHistory, DropsEntriesOlderThanTheLongestExpiryPlusTheMargin) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
    std::set<std::string> kept;
  };
  const Case cases[] = {
      {{}, "history: 2 entries removed, older than 37 days\n", {"<36d@x>", "<10d@x>", "<now@x>"}},
      {{"-m", "60"}, "history: 1 entry removed, older than 90 days\n", {"<50d@x>", "<36d@x>", "<10d@x>", "<now@x>"}},
      {{"-m0"}, "history: 3 entries removed, older than 30 days\n", {"<10d@x>", "<now@x>"}},
  };
  const std::pair<const char*, long> entries[] = {
      {"<100d@x>", 100 * kDay}, {"<50d@x>", 50 * kDay}, {"<36d@x>", 36 * kDay}, {"<10d@x>", 10 * kDay}, {"<now@x>", 0}};
  for (const Case& c : cases) {
    Site site;
    site.WriteFile("lib/news/active", "misc.test;world;30;0;0\njunk;local;0;0;0\nmisc.short;world;3;0;0\n");
    const std::string path = site / "lib/news/history";
    {
      news::History history;
      std::string error;
      ASSERT_TRUE(history.Open(path, &error)) << error;
      for (auto& [id, age] : entries) ASSERT_TRUE(history.Remember(id, time(nullptr) - age, &error)) << error;
      ASSERT_TRUE(history.Commit(&error)) << error;
    }
    // A dry run counts the same entries and keeps them all.
    std::vector<std::string> dry_args = c.args;
    dry_args.push_back("-n");
    RunResult dry = Expire(site, dry_args);
    EXPECT_EQ(dry.exit_code, 0) << dry.errors;
    std::string count = c.line.substr(9, c.line.find(" removed") - 9);
    EXPECT_EQ(dry.output, "would remove " + count + " of the history" + c.line.substr(c.line.find(',')));
    RunResult run = Expire(site, c.args);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, "0 articles removed from 0 groups\n" + c.line);
    news::History history;
    std::string error;
    ASSERT_TRUE(history.Open(path, &error)) << error;
    std::set<std::string> kept;
    for (auto& [id, age] : entries)
      if (history.Contains(id)) kept.insert(id);
    EXPECT_EQ(kept, c.kept) << c.line;
    EXPECT_EQ(history.Count(), c.kept.size());
  }
}

TEST(ExpireHistory, DryRunLeavesTheHistoryAsItWas) {
  Site site;
  site.WriteFile("lib/news/active", "misc.test;world;5;0;0\n");
  const std::string path = site / "lib/news/history";
  {
    news::History history;
    std::string error;
    ASSERT_TRUE(history.Open(path, &error)) << error;
    ASSERT_TRUE(history.Remember("<old@x>", time(nullptr) - 400 * kDay, &error)) << error;
    ASSERT_TRUE(history.Commit(&error)) << error;
  }
  const std::string before = site.ReadFile("lib/news/history");
  RunResult dry = Expire(site, {"-n"});
  EXPECT_EQ(dry.output, "would remove 1 entry of the history, older than 12 days\n");
  EXPECT_EQ(site.ReadFile("lib/news/history"), before);
  news::History history;
  std::string error;
  ASSERT_TRUE(history.Open(path, &error)) << error;
  EXPECT_TRUE(history.Contains("<old@x>"));
}

// An article filed from a neighbour names its copies in the Xref line the
// filing writes: when the group that keeps articles the shortest time lets
// it go, the copies in the others go with it; another article stays.
TEST(ExpireFiledArticles, TheCopiesAFilingNamedGoTogether) {
  Site site;
  site.WriteFile("lib/news/active", "comp.long;world;90;0;0\nmisc.short;world;3;0;0\njunk;local;0;0;0\n");
  for (const char* dir : {"news/comp/long", "news/misc/short", "news/junk"}) site.MakeDir(dir);
  ASSERT_TRUE(news::ReadActive());
  {
    testsupport::CapturedScreen console;
    news::FilingOptions options;
    options.xref_site = "marmot";
    for (const char* id : {"<cross@ferret>", "<alone@ferret>"}) {
      std::string groups = std::string(id) == "<cross@ferret>" ? "comp.long,misc.short,junk" : "comp.long,junk";
      site.WriteFile("article", "Path: ferret!joe\nNewsgroups: " + groups + "\nMessage-ID: " + id + "\n\nBody\n");
      news::FilingResult result = news::FileArticle(site / "article", options, [](const news::GroupFiling&) {});
      ASSERT_FALSE(result.Incomplete()) << console.Text();
    }
    ASSERT_TRUE(news::WriteActive());
  }
  ASSERT_NE(site.ReadFile("news/junk/1").find("Xref: marmot comp.long:1 misc.short:1 junk:1\n"), std::string::npos);
  for (const char* copy : {"news/comp/long/1", "news/misc/short/1", "news/junk/1", "news/comp/long/2", "news/junk/2"})
    Age(site, copy, 5 * kDay);
  RunResult run = Expire(site);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(NewsFiles(site), (std::set<std::string>{"comp/long/2", "junk/2"}));
  EXPECT_EQ(site.ReadFile("lib/news/active"), "comp.long;world;90;2;2\nmisc.short;world;3;2;1\njunk;local;0;2;2\n");
}

TEST(ExpireArguments, UsageErrorsEndWithStatusTwo) {
  Site site;
  site.WriteFile("lib/news/active", "misc.test;world;1;0;0\n");
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  const Case cases[] = {
      {{"-x"}, "unknown option -x"},
      {{"-m"}, "option -m needs a number of days"},
      {{"-m", "abc"}, "not a number of days: abc"},
      {{"-m-1"}, "not a number of days: -1"},
      {{"-n", "misc.test"}, "unexpected argument misc.test"},
  };
  for (const Case& c : cases) {
    RunResult run = Expire(site, c.args);
    EXPECT_EQ(run.exit_code, 2) << c.problem;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "drello-expire: " + c.problem +
                              "\nUsage: drello-expire [-n] [-m days]\nTry 'drello-expire --help' for more.\n");
  }
  ExpireOptions options;
  std::string problem;
  ASSERT_TRUE(ParseExpireArguments({"-n", "-m", "30"}, &options, &problem)) << problem;
  EXPECT_TRUE(options.dry_run);
  EXPECT_EQ(options.history_margin_days, 30u);
  ASSERT_TRUE(ParseExpireArguments({"-m0"}, &options, &problem)) << problem;
  EXPECT_EQ(options.history_margin_days, 0u);
}

TEST(ExpireHeaders, MessageIdAndXrefCopies) {
  struct Case {
    const char* text;
    const char* message_id;
    std::vector<std::pair<std::string, uint32_t>> copies;
  };
  const Case cases[] = {
      {"Message-ID: <a@b>\r\nXref: site comp.a:12 misc.b:7\r\n\r\nXref: site body.c:1\n", "<a@b>",
       {{"comp.a", 12}, {"misc.b", 7}}},
      // Any letter case, blanks around the value, a folded Xref line.
      {"xref:  site  comp.a:3\n\tmisc.b:4\nMESSAGE-ID:   <c@d>  \n", "<c@d>", {{"comp.a", 3}, {"misc.b", 4}}},
      // Words that name no copy are passed over; the first Message-ID counts.
      {"Message-ID: <e@f>\nMessage-ID: <g@h>\nXref: site a:0 b:07 c: :5 d:x e:4294967296 f:9\n", "<e@f>",
       {{"f", 9}}},
      // The header block ends at the first empty line.
      {"Subject: s\n\nMessage-ID: <i@j>\nXref: site a:1\n", "", {}},
  };
  for (const Case& c : cases) {
    ArticleIds ids = ReadArticleIds(c.text);
    EXPECT_EQ(ids.message_id, c.message_id) << c.text;
    EXPECT_EQ(ids.copies, c.copies) << c.text;
  }
}

}  // namespace

}  // namespace expire
