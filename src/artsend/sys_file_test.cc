#include "artsend/sys_file.h"

#include "support/news_site.h"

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
      // Only the first 60 characters of the list are matched.
      {"comp.sys.ibm", "a123456789.b,c123456789.d,e123456789.f,g123456789.h,i12345678,comp",
       "ferret", false},
      {"comp.sys.ibm", "a123456789.b,c123456789.d,e123456789.f,g123456789.h,i12,comp", "ferret",
       true},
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
    config::SERVERALIAS = c.alias;
    EXPECT_EQ(WithServerAlias(c.path), c.line) << c.alias << " " << c.path;
  }
  config::SERVERALIAS = ' ';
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
  QueueArticle("comp.sys.ibm", "/site/news/comp/sys/ibm/18", "marmot");
  QueueArticle("misc.test", "/site/news/misc/test/3", "marmot");
  EXPECT_EQ(console.Text(), "");
  auto lines = [&](const char* system) { return site.ReadFile(std::string("spool/batch/") + system); };
  EXPECT_EQ(lines("ferret"), "/earlier/1\n/site/news/comp/sys/ibm/18\n/site/news/misc/test/3\n");
  EXPECT_EQ(lines("gnu"), "/site/news/comp/sys/ibm/18\n");
  EXPECT_EQ(lines("owl"), "/site/news/misc/test/3\n");
  EXPECT_EQ(lines("yak"), "/site/news/comp/sys/ibm/18\n/site/news/comp/sys/ibm/18\n");
  // Each batch file and the lock file it was appended to under.
  EXPECT_EQ(site.Names("spool/batch"), (std::vector<std::string>{"ferret", "ferret.lock", "gnu", "gnu.lock", "owl",
                                                                 "owl.lock", "yak", "yak.lock"}));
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
  QueueArticle("comp.sys.ibm", "/site/news/comp/sys/ibm/18", "marmot");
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
  QueueArticle("comp.sys.ibm", "/n/comp/sys/ibm/18", "marmot");
  EXPECT_EQ(console.Text(), "\nError: No sys file, article will be posted locally only.\n");
  EXPECT_FALSE(site.Exists("spool/batch"));
}

// A batch file that cannot be made ends the program with exit code 0.
TEST(QueueArticleDeathTest, BatchFolderMissingEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Site site;
  site.WriteFile("lib/news/sys", "ferret:all\n");
  EXPECT_EXIT(
      {
        CapturedScreen console;
        QueueArticle("comp.sys.ibm", "/n/comp/sys/ibm/18", "marmot");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
