#include "news/sys_file.h"

#include "support/news_site.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include "support/config_values.h"

namespace news {

using common::Config;

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

TEST(GroupMatches, Patterns) {
  struct Case {
    const char* group;
    const char* list;
    const char* system;
    bool matches;
  } cases[] = {
      {"comp.sys.ibm", "all", "ferret", true},
      {"comp.sys.ibm", "comp", "ferret", true},
      {"comp.sys.ibm", "COMP", "ferret", true},
      {"Comp.Sys.IBM", "comp.sys.ibm", "ferret", true},
      {"comp.sys.ibm", "comp.sys", "ferret", true},
      {"comp.sys.ibm", "comp.sys.mac", "ferret", false},
      {"comp.sys.ibm", "misc,rec,comp.sys", "ferret", true},
      {"comp.sys.ibm", "misc,rec", "ferret", false},
      {"comp.sys.ibm", "co", "ferret", false},
      // More parts than the name: the extra ones must be "all".
      {"comp.sys", "comp.sys.ibm", "ferret", false},
      {"comp.sys", "comp.sys.all", "ferret", true},
      {"comp.sys", "comp.sys.all.all", "ferret", true},
      // "all" in the middle stands for that one part.
      {"comp.sys.ibm", "comp.all.ibm", "ferret", true},
      {"comp.lang.ibm", "comp.all.ibm", "ferret", true},
      {"comp.sys.mac", "comp.all.ibm", "ferret", false},
      {"rec.ibm", "all.ibm", "ferret", true},
      // No negation: "!" is an ordinary character.
      {"comp.sys.ibm", "!comp", "ferret", false},
      // A comma at the end adds an empty pattern, which matches nothing.
      {"comp.sys.ibm", "misc,", "ferret", false},
      {"comp.sys.ibm", ",", "ferret", false},
      {"comp.sys.ibm", "", "ferret", false},
      // Never back to the system the article comes from, in any case.
      {"comp.sys.ibm", "all", "marmot", false},
      {"comp.sys.ibm", "all", "MARMOT", false},
      {"comp.sys.ibm", "all", "marmots", true},
      // The whole list is matched, however long, and the whole name.
      {"comp.sys.ibm", "a123456789.b,c123456789.d,e123456789.f,g123456789.h,i12345678,comp",
       "ferret", true},
      {"comp.sys.ibm", "a123456789.b,c123456789.d,e123456789.f,g123456789.h,i12345678,comp.sys.mac",
       "ferret", false},
      {"a123456789.b123456789.c123456789.d123456789.e123456789.f123456789.x", "a123456789.b123456789."
       "c123456789.d123456789.e123456789.f123456789.y", "ferret", false},
      // Names and patterns match on their first ten parts.
      {"a.b.c.d.e.f.g.h.i.j.k", "a.b.c.d.e.f.g.h.i.j", "ferret", true},
      {"a.b.c.d.e.f.g.h.i.j.k", "a.b.c.d.e.f.g.h.i.j.x", "ferret", true},
      {"a.b.c.d.e.f.g.h.i.x.k", "a.b.c.d.e.f.g.h.i.j", "ferret", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GroupMatches(c.group, c.list, c.system, "marmot"), c.matches)
        << c.group << " / " << c.list << " / " << c.system;
}

TEST(ServerAlias, ReplacesOnlyADriveLetter) {
  struct Case {
    char alias;
    const char* path;
    const char* line;
  } cases[] = {
      {'f', "C:\\NEWS\\comp\\sys\\ibm\\18", "f:\\NEWS\\comp\\sys\\ibm\\18"},
      {'c', "C:\\NEWS\\comp\\18", "C:\\NEWS\\comp\\18"},
      {'c', "c:\\NEWS\\comp\\18", "c:\\NEWS\\comp\\18"},
      {' ', "C:\\NEWS\\comp\\18", "C:\\NEWS\\comp\\18"},
      // A Linux path names no drive; replacing its "/" would name nothing.
      {'f', "/srv/news/comp/18", "/srv/news/comp/18"},
      {'f', "news/comp/18", "news/comp/18"},
  };
  for (const Case& c : cases) {
    SetConfig(&Config::SERVERALIAS, c.alias);
    EXPECT_EQ(WithServerAlias(c.path), c.line) << c.alias << " " << c.path;
  }
  SetConfig(&Config::SERVERALIAS, ' ');
}

// One sys file with the forms a site writes: comments, an empty line,
// continuation lines (also one before any entry, which is skipped), the
// local system's own entry, and a neighbour on two matching lines.
TEST(QueueArticle, AppendsToTheBatchFileOfEachSelectedNeighbour) {
  Site site;
  CapturedScreen console;
  site.MakeDir("spool/batch");
  site.WriteFile("lib/news/sys",
                 "  comp\n"
                 "# neighbours of marmot\n"
                 "marmot:all\n"
                 "ferret:comp.sys,misc\n"
                 "gnu: rec ,\n"
                 "   comp.all.ibm  \n"
                 "\n"
                 "owl:misc\n"
                 "yak:comp.sys.ibm\n"
                 "comp\n");
  site.WriteFile("spool/batch/ferret", "/earlier/1\n");
  EXPECT_TRUE(QueueArticle({{"comp.sys.ibm", "/site/news/comp/sys/ibm/18"}}, {"marmot"}));
  EXPECT_TRUE(QueueArticle({{"misc.test", "/site/news/misc/test/3"}}, {"marmot"}));
  EXPECT_EQ(console.Text(), "");
  auto lines = [&](const char* system) { return site.ReadFile(std::string("spool/batch/") + system); };
  EXPECT_EQ(lines("ferret"), "/earlier/1\n/site/news/comp/sys/ibm/18\n/site/news/misc/test/3\n");
  EXPECT_EQ(lines("gnu"), "/site/news/comp/sys/ibm/18\n");
  EXPECT_EQ(lines("owl"), "/site/news/misc/test/3\n");
  // Two lists of yak's that both take the group: one line.
  EXPECT_EQ(lines("yak"), "/site/news/comp/sys/ibm/18\n");
  // Each batch file and the lock file it was appended to under.
  EXPECT_EQ(site.Names("spool/batch"), (std::vector<std::string>{"ferret", "ferret.lock", "gnu", "gnu.lock", "owl",
                                                                 "owl.lock", "yak", "yak.lock"}));
}

// A cross-posted article goes once to each neighbour, as its first copy in
// a group the neighbour takes, and never to a neighbour it came from or
// that its Path line names, whatever the letter case.
TEST(QueueArticle, OncePerNeighbourAndNeverBack) {
  Site site;
  CapturedScreen console;
  site.MakeDir("spool/batch");
  site.WriteFile("lib/news/sys", "ferret:comp,misc\ngnu:misc\nowl:all\nyak:all\nmarmot:all\n");
  std::vector<StoredCopy> copies = {{"comp.sys.ibm", "/n/comp/sys/ibm/7"}, {"misc.test", "/n/misc/test/3"}};
  EXPECT_TRUE(QueueArticle(copies, {"marmot", "OWL", "yak"}));
  EXPECT_EQ(site.Names("spool/batch"), (std::vector<std::string>{"ferret", "ferret.lock", "gnu", "gnu.lock"}));
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), "/n/comp/sys/ibm/7\n");
  EXPECT_EQ(site.ReadFile("spool/batch/gnu"), "/n/misc/test/3\n");
}

TEST(QueueArticle, ASystemNameThatLeadsOutOfTheBatchFolderIsPassedOver) {
  Site site;
  CapturedScreen console;
  site.MakeDir("spool/batch");
  site.WriteFile("lib/news/sys",
                 "../../lib/news/active:all\n"
                 "  comp\n"
                 "a/b:all\n"
                 "..:all\n"
                 ":all\n"
                 "ferret:all\n");
  std::string active = site.ReadFile("lib/news/active");
  QueueArticle({{"comp.sys.ibm", "/site/news/comp/sys/ibm/18"}}, {"marmot"});
  EXPECT_EQ(console.Text(),
            "Error: Not a system name in the sys file: \"../../lib/news/active\"\n"
            "Error: Not a system name in the sys file: \"a/b\"\n"
            "Error: Not a system name in the sys file: \"..\"\n"
            "Error: Not a system name in the sys file: \"\"\n");
  EXPECT_EQ(site.ReadFile("lib/news/active"), active);
  EXPECT_EQ(site.Names("spool/batch"), (std::vector<std::string>{"ferret", "ferret.lock"}));
  EXPECT_FALSE(site.Exists("spool/a"));
}

TEST(QueueArticle, WithoutSysFileTheArticleStaysLocal) {
  Site site;
  CapturedScreen console;
  QueueArticle({{"comp.sys.ibm", "/n/comp/sys/ibm/18"}}, {"marmot"});
  EXPECT_EQ(console.Text(), "\nError: No sys file, article will be posted locally only.\n");
  EXPECT_FALSE(site.Exists("spool/batch"));
}

// A sys file line is read whole: a group list past 80 characters still
// names its last groups.
TEST(QueueArticle, LongGroupListsAreReadWhole) {
  Site site;
  CapturedScreen console;
  site.MakeDir("spool/batch");
  std::string list;
  for (int i = 0; i < 20; ++i) list += "alt.group" + std::to_string(i) + ",";
  site.WriteFile("lib/news/sys", "ferret:" + list + "comp.sys.ibm\n");
  QueueArticle({{"comp.sys.ibm", "/site/news/comp/sys/ibm/18"}}, {"marmot"});
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), "/site/news/comp/sys/ibm/18\n");
}

// A batch file (or its lock) that is no regular file of the batch folder
// takes no line: a link is not followed (its target stays as it was), a
// FIFO or a folder is not written to, and neither is a file whose lock
// cannot be taken. That neighbour's failure is reported and the other
// neighbours still get their line; the run is marked as failed.
TEST(QueueArticle, ABatchFileThatTakesNoLineLeavesTheOthersQueued) {
  struct Case {
    const char* what;
    std::function<void(Site&)> spoil;
    const char* error;  // the line, with {} for the site's folder
  } cases[] = {
      {"a link to a file elsewhere", [](Site& s) {
         symlink((s / "secret").c_str(), (s / "spool/batch/ferret").c_str());
       }, "Error: Access Denied: Appending {}/spool/batch/ferret\n"},
      {"a FIFO", [](Site& s) { mkfifo((s / "spool/batch/ferret").c_str(), 0666); },
       "Error: Access Denied: Appending {}/spool/batch/ferret\n"},
      {"a folder", [](Site& s) { s.MakeDir("spool/batch/ferret"); },
       "Error: Access Denied: Appending {}/spool/batch/ferret\n"},
      {"a lock that is a folder", [](Site& s) { s.MakeDir("spool/batch/ferret.lock"); },
       "Error: Access Denied: Opening {}/spool/batch/ferret.lock\n"},
      {"a lock that is a FIFO", [](Site& s) { mkfifo((s / "spool/batch/ferret.lock").c_str(), 0666); },
       "Error: Access Denied: Opening {}/spool/batch/ferret.lock\n"},
      {"a lock that is a link", [](Site& s) {
         symlink((s / "secret").c_str(), (s / "spool/batch/ferret.lock").c_str());
       }, "Error: Access Denied: Opening {}/spool/batch/ferret.lock\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    site.MakeDir("spool/batch");
    site.WriteFile("secret", "root only\n");
    site.WriteFile("lib/news/sys", "ferret:all\ngnu:comp\n");
    c.spoil(site);
    CapturedScreen console;
    bool queued = QueueArticle({{"comp.sys.ibm", "/n/comp/sys/ibm/18"}}, {"marmot"});
    std::string error = c.error;
    error.replace(error.find("{}"), 2, site.root());
    EXPECT_EQ(console.Text(), error);
    EXPECT_EQ(site.ReadFile("spool/batch/gnu"), "/n/comp/sys/ibm/18\n");
    EXPECT_EQ(site.ReadFile("secret"), "root only\n");
    EXPECT_FALSE(queued);
  }
  // A missing batch folder: every neighbour is reported, nothing ends early.
  Site site;
  site.WriteFile("lib/news/sys", "ferret:all\ngnu:comp\n");
  CapturedScreen console;
  bool queued = QueueArticle({{"comp.sys.ibm", "/n/comp/sys/ibm/18"}}, {"marmot"});
  EXPECT_EQ(console.Text(), "Error: Path Not Found: Opening " + site.root() + "/spool/batch/ferret.lock\n" +
                                "Error: Path Not Found: Opening " + site.root() + "/spool/batch/gnu.lock\n");
  EXPECT_FALSE(queued);
}

// A line is added whole or not at all. A batch file whose last line has no
// line end (left by a program that stopped while writing it) keeps it as a
// line of its own: the new path is never glued to it.
TEST(QueueArticle, ALineIsNeverGluedToAnUnfinishedOne) {
  Site site;
  site.MakeDir("spool/batch");
  site.WriteFile("lib/news/sys", "ferret:all\n");
  site.WriteFile("spool/batch/ferret", "/n/comp/sys/ibm/17\n/sr");
  CapturedScreen console;
  EXPECT_TRUE(QueueArticle({{"comp.sys.ibm", "/n/comp/sys/ibm/18"}}, {"marmot"}));
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), "/n/comp/sys/ibm/17\n/sr\n/n/comp/sys/ibm/18\n");
}

}  // namespace

}  // namespace news
