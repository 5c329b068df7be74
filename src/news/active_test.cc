#include "news/active.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/news_site.h"

namespace news {

namespace {

using news_test::RunProgram;
using news_test::Site;
using testsupport::CapturedScreen;

// The entry's fields as the active file writes them.
std::string EntryLine(const GroupEntry& g) {
  return std::string(g.WholeName()) + ";" + std::string(g.WholeDistribution()) + ";" + std::to_string(g.Expire) +
         ";" + std::to_string(g.Low) + ";" + std::to_string(g.High);
}

std::vector<std::string> Lines(bool with_numbers = true) {
  std::vector<std::string> lines;
  for (GroupEntry* g = GroupList; g; g = g->Next()) lines.push_back(with_numbers ? EntryLine(*g) : std::string(g->Name()));
  return lines;
}

TEST(ActiveFile, ReadsEachLineIntoAnEntry) {
  struct Case {
    const char* line;
    const char* name;
    const char* distribution;
    uint32_t expire, low, high;
  } cases[] = {
      {"comp.sys.ibm;world;30;1;17", "comp.sys.ibm", "world", 30, 1, 17},
      {"misc.test;;0;0;0", "misc.test", "", 0, 0, 0},
      // Counters are 32-bit: nothing is cut to 16 bits.
      {"alt.big;world;70000;65536;70000", "alt.big", "world", 70000, 65536, 70000},
      {"alt.max;world;4294967295;4294967295;4294967295", "alt.max", "world", 4294967295u, 4294967295u,
       4294967295u},
      // Leading blanks and zeros are taken, as the numbers always were.
      {"x;y; 30;  1; 17", "x", "y", 30, 1, 17},
      {"x;y;007;0001;0017", "x", "y", 7, 1, 17},
      // Name and distribution are cut to 60 and 20 characters.
      {"a123456789b123456789c123456789d123456789e123456789f123456789g123456789;"
       "world123456789012345;1;2;3",
       "a123456789b123456789c123456789d123456789e123456789f123456789", "world123456789012345", 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Site site;
    CapturedScreen console;
    site.WriteFile("lib/news/active", std::string(c.line) + "\r\n");
    ASSERT_TRUE(ReadActive());
    ASSERT_NE(GroupList, nullptr);
    EXPECT_EQ(GroupList->Name(), c.name);
    EXPECT_EQ(GroupList->Distribution(), c.distribution);
    EXPECT_EQ(GroupList->Expire, c.expire);
    EXPECT_EQ(GroupList->Low, c.low);
    EXPECT_EQ(GroupList->High, c.high);
    EXPECT_EQ(GroupList->Spare, 0);
    EXPECT_EQ(GroupList->Next(), nullptr);
    EXPECT_EQ(console.Text(), "");
  }
}

TEST(ActiveFile, BadLinesNameTheFieldAndTheLine) {
  struct Case {
    const char* content;
    const char* message;
  } cases[] = {
      {"a;w;1;2;3\r\n\r\nb;w;1;2;x\r\n", "Bad conversion of high sequence variable, Line 3"},
      {"a;w;x;2;3\n", "Bad conversion of expire variable, Line 1"},
      {"a;w;1;2;3\nb;w;1;-2;3\n", "Bad conversion of low sequence variable, Line 2"},
      {"a;w;1;2\n", "Bad conversion of low sequence variable, Line 1"},
      {"a;w;1;2;17 \n", "Bad conversion of high sequence variable, Line 1"},
      {"a;w;1;2;-1\n", "Bad conversion of high sequence variable, Line 1"},
      {"a;w;1;2;4294967296\n", "Bad conversion of high sequence variable, Line 1"},
      {"a;w;1;2;3;4\n", "Bad conversion of high sequence variable, Line 1"},
      {"a;w;1;2;$11\n", "Bad conversion of high sequence variable, Line 1"},
      {"a;w;1;2;+3\n", "Bad conversion of high sequence variable, Line 1"},
      {"a;w;1;2;\n", "Bad conversion of high sequence variable, Line 1"},
      {"a;w;1;2;3\nb;w;1;2;3\nc;w;-30;2;3", "Bad conversion of expire variable, Line 3"},
      // Too few fields: the first number missing is named.
      {"a\n", "Bad conversion of expire variable, Line 1"},
      {"a;w\n", "Bad conversion of expire variable, Line 1"},
      {"a;w;1\n", "Bad conversion of expire variable, Line 1"},
      {"a;w; ;2;3\n", "Bad conversion of expire variable, Line 1"},
      {"a;w;1 ;2;3\n", "Bad conversion of expire variable, Line 1"},
      {"a;w;1;2x;3\n", "Bad conversion of low sequence variable, Line 1"},
      {"a;w;1;99999999999;3\n", "Bad conversion of low sequence variable, Line 1"},
      {"a;w;1;2;3\rb;w;1;2;x\r", "Bad conversion of high sequence variable, Line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Site site;
    CapturedScreen console;
    site.WriteFile("lib/news/active", c.content);
    EXPECT_FALSE(ReadActive());
    EXPECT_EQ(console.Text(), std::string("\nError: ") + c.message + "\n");
    EXPECT_EQ(GroupList, nullptr);  // no partial table
  }
}

TEST(ActiveFile, ReadsDosAndUnixLineEndsAlike) {
  for (const char* content : {"a;w;1;2;3\r\nb.c;l;4;5;6\r\n", "a;w;1;2;3\nb.c;l;4;5;6\n",
                              "a;w;1;2;3\r\nb.c;l;4;5;6", "a;w;1;2;3\nb.c;l;4;5;6\r\n\x1a"}) {
    SCOPED_TRACE(content);
    Site site;
    CapturedScreen console;
    site.WriteFile("lib/news/active", content);
    ASSERT_TRUE(ReadActive());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a;w;1;2;3", "b.c;l;4;5;6"}));
  }
}

// Blank lines name no group and are passed over; the fields are written back
// whole, however long (a name past 60 characters, a distribution past 20),
// while a name is still compared on its first 60 characters.
TEST(ActiveFile, BlankLinesAreSkippedAndLongFieldsWrittenBackWhole) {
  Site site;
  CapturedScreen console;
  std::string name73 = "alt.binaries.pictures.very.long.group.name.that.goes.on.and.on.and.on.x";
  name73 += std::string(73 - name73.size(), 'y');
  std::string distribution = "a-distribution-of-30-chars-xyz";
  site.WriteFile("lib/news/active", "\na;w;1;2;3\n  \n" + name73 + ";" + distribution + ";1;2;3\n\n");
  ASSERT_TRUE(ReadActive());
  EXPECT_EQ(console.Text(), "");
  ASSERT_NE(FindGroup(name73), nullptr);
  EXPECT_EQ(FindGroup(name73)->Name(), name73.substr(0, 60));
  FindGroup(name73)->High = 4;
  ActiveChanged = true;
  SaveActive();
  EXPECT_EQ(site.ReadFile("lib/news/active"), "a;w;1;2;3\n" + name73 + ";" + distribution + ";1;2;4\n");
}

TEST(ActiveFile, EmptyFileGivesEmptyTable) {
  Site site;
  CapturedScreen console;
  site.WriteFile("lib/news/active", "");
  ASSERT_TRUE(ReadActive());
  EXPECT_EQ(GroupList, nullptr);
  EXPECT_EQ(FindGroup("comp.sys.ibm"), nullptr);
}

TEST(ActiveFile, MissingFileIsReported) {
  Site site;
  CapturedScreen console;
  EXPECT_FALSE(ReadActive());
  EXPECT_EQ(console.Text(), "\nError: No " + site.root() + "/lib/news/active file found. \n");
}

TEST(ActiveFile, HundredThousandGroupsLoadLinkAndWriteBack) {
  Site site;
  CapturedScreen console;
  std::string content;
  for (int i = 0; i < 100000; ++i)
    content += "h" + std::to_string(i % 37) + ".g" + std::to_string(i) + ";world;30;" + std::to_string(i) + ";" +
               std::to_string(i * 3 + 70000) + "\n";
  site.WriteFile("lib/news/active", content);
  ASSERT_TRUE(ReadActive());
  int count = 0;
  GroupEntry* last = nullptr;
  for (GroupEntry* g = GroupList; g; g = g->Next(), ++count) {
    ASSERT_EQ(g->Prev(), last);
    last = g;
  }
  EXPECT_EQ(count, 100000);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(EntryLine(*last), "h25.g99999;world;30;99999;369997");
  EXPECT_EQ(FindGroup("h25.g99999"), last);
  ASSERT_TRUE(WriteActive());
  EXPECT_EQ(site.ReadFile("lib/news/active"), content);
}

TEST(FindGroup, MatchesExactlyAndListGroupNamesListsThem) {
  Site site;
  site.WriteFile("lib/news/active", "comp.sys.ibm;world;30;1;17\nmisc.test;local;7;0;0\n");
  {
    CapturedScreen console;
    ASSERT_TRUE(ReadActive());
    ASSERT_NE(FindGroup("comp.sys.ibm"), nullptr);
    EXPECT_EQ(FindGroup("comp.sys.ibm")->High, 17u);
    EXPECT_EQ(FindGroup("misc.test"), GroupList->Next());
    EXPECT_EQ(FindGroup("Comp.Sys.IBM"), nullptr);
    EXPECT_EQ(FindGroup("comp.sys"), nullptr);
    EXPECT_EQ(FindGroup(""), nullptr);
    EXPECT_EQ(FindGroup("*"), nullptr);
    EXPECT_EQ(console.Text(), "");  // a search writes nothing
  }
  CapturedScreen terminal(true);
  ListGroupNames();
  // Each name in yellow (PC 14, ANSI 93 on black) on its own line.
  std::string text = terminal.Text();
  EXPECT_NE(text.find("\x1b[0;93;40mcomp.sys.ibm\r\nmisc.test\r\n"), std::string::npos) << text;
}

TEST(FindGroup, LongNameIsCutBeforeComparing) {
  Site site;
  CapturedScreen console;
  std::string name60(60, 'n');
  site.WriteFile("lib/news/active", name60 + "xxxxx;world;1;2;3\n");
  ASSERT_TRUE(ReadActive());
  EXPECT_EQ(FindGroup(name60 + "yyyy"), GroupList);
}

// The exit step rewrites the file only when a group was changed; an
// untouched file keeps its exact bytes (here its LF line ends).
TEST(SaveActive, WritesBackOnlyWhenChanged) {
  Site site;
  CapturedScreen console;
  const std::string original = "comp.sys.ibm;world;30;1;17\nmisc.test;local;7;0;65535\n";
  site.WriteFile("lib/news/active", original);
  ASSERT_TRUE(ReadActive());
  SaveActive();
  EXPECT_EQ(site.ReadFile("lib/news/active"), original);

  FindGroup("misc.test")->High += 1;
  ActiveChanged = true;
  SaveActive();
  EXPECT_EQ(site.ReadFile("lib/news/active"), "comp.sys.ibm;world;30;1;17\nmisc.test;local;7;0;65536\n");
  EXPECT_EQ(site.Names("lib/news"), (std::vector<std::string>{"active", "active.lock", "headers"}));
  EXPECT_EQ(console.Text(), "");
}

// Another program raised groups (and the site added one) after this one
// read the file: each group keeps the higher high number, nothing is rolled
// back, and the file's own groups are written.
TEST(SaveActive, MergesWithAFileChangedMeanwhile) {
  Site site;
  CapturedScreen console;
  site.WriteFile("lib/news/active", "a;w;1;0;5\nb;w;1;0;7\ngone;w;1;0;1\n");
  ASSERT_TRUE(ReadActive());
  FindGroup("a")->High = 6;
  FindGroup("b")->High = 8;
  FindGroup("gone")->High = 2;
  site.WriteFile("lib/news/active", "a;w;1;0;9\nb;w;1;0;7\nc;w;1;0;3\n");
  ASSERT_TRUE(WriteActive());
  EXPECT_EQ(site.ReadFile("lib/news/active"), "a;w;1;0;9\nb;w;1;0;8\nc;w;1;0;3\n");
  // The table is not changed by the merge; a second save merges again.
  FindGroup("a")->High = 10;
  ASSERT_TRUE(WriteActive());
  EXPECT_EQ(site.ReadFile("lib/news/active"), "a;w;1;0;10\nb;w;1;0;8\nc;w;1;0;3\n");
  EXPECT_EQ(console.Text(), "");
}

// A rewrite that fails part way (the file size limit stands in for a full
// disk) leaves the old file whole and says why.
TEST(SaveActive, FailedRewriteKeepsTheOldFile) {
  Site site;
  const std::string original = "comp.sys.ibm;world;30;1;17\r\n" + std::string(100, 'x') + ";w;1;1;1\r\n";
  site.WriteFile("lib/news/active", original);
  // 39 (disk full) has no name in the file wrappers' table.
  const std::string expected = "Error: Disk Full: Rewriting " + site.root() + "/lib/news/active\n";
  pid_t child = fork();
  if (child == 0) {
    CapturedScreen console;
    if (!ReadActive()) _exit(4);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {20, 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    GroupList->High = 18;
    ActiveChanged = true;
    bool written = WriteActive();
    _exit(!written && console.Text() == expected ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(site.ReadFile("lib/news/active"), original);
  EXPECT_EQ(site.Names("lib/news"), (std::vector<std::string>{"active", "active.lock", "headers"}));
}

// A link planted where an earlier version put its temporary file is never
// written through, and a site whose active file is a link to one kept
// elsewhere keeps its link.
TEST(SaveActive, LinksAreNeverWrittenThrough) {
  Site site;
  CapturedScreen console;
  site.WriteFile("victim", "victim's own\n");
  site.WriteFile("lib/news/active", "a;w;1;0;5\n");
  std::filesystem::create_symlink("../../victim", site / "lib/news/active.new");
  ASSERT_TRUE(ReadActive());
  GroupList->High = 6;
  ASSERT_TRUE(WriteActive());
  EXPECT_EQ(site.ReadFile("victim"), "victim's own\n");
  EXPECT_FALSE(std::filesystem::is_symlink(site / "lib/news/active"));
  EXPECT_EQ(site.ReadFile("lib/news/active"), "a;w;1;0;6\n");

  std::filesystem::rename(site / "lib/news/active", site / "shared-active");
  std::filesystem::create_symlink("../../shared-active", site / "lib/news/active");
  ASSERT_TRUE(ReadActive());
  GroupList->High = 7;
  ASSERT_TRUE(WriteActive());
  EXPECT_TRUE(std::filesystem::is_symlink(site / "lib/news/active"));
  EXPECT_EQ(site.ReadFile("shared-active"), "a;w;1;0;7\n");
  EXPECT_EQ(console.Text(), "");
}

// A folder, or an active file, that the program may not write to. Run by an
// unprivileged user: root, who may write anywhere, does it as nobody in a
// child process.
TEST(SaveActive, NoPermissionKeepsTheOldFile) {
  struct Case {
    const char* name;
    mode_t folder, file;
    const char* message;  // the diagnostic line after the site's folder
  } cases[] = {
      {"read-only folder", 0555, 0666, "/lib/news/active"},
      {"read-only file", 0777, 0444, "/lib/news/active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    const std::string original = "comp.sys.ibm;world;30;1;17\r\n";
    site.WriteFile("lib/news/active", original);
    site.WriteFile("lib/news/active.lock", "");  // the lock is taken; the rewrite fails
    for (const char* dir : {"", "lib"}) chmod((site / dir).c_str(), 0755);
    chmod((site / "lib/news/active").c_str(), c.file);
    chmod((site / "lib/news").c_str(), c.folder);
    const std::string expected = "Error: Access Denied: Rewriting " + site.root() + c.message + "\n";
    int code = testsupport::RunUnprivileged([&] {
      CapturedScreen console;
      if (!ReadActive()) return 4;
      GroupList->High = 18;
      bool written = WriteActive();
      return !written && console.Text() == expected ? 0 : 5;
    });
    if (code == -1) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(site.ReadFile("lib/news/active"), original);
    for (const std::string& name : site.Names("lib/news")) EXPECT_EQ(name.find("active.new"), std::string::npos);
  }
}

// The same through a real program: the exit step runs on the way out.
TEST(SaveActiveProgram, RaisedGroupIsSavedAtExitAndOnlyThen) {
  Site site;
  const std::string original = "comp.sys.ibm;world;30;1;17\nmisc.test;local;7;0;0\n";
  site.WriteFile("lib/news/active", original);

  testsupport::RunResult run = RunProgram(site, "news_demo", {"load"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "groups: 2\n");
  EXPECT_EQ(site.ReadFile("lib/news/active"), original);

  run = RunProgram(site, "news_demo", {"raise", "comp.sys.ibm"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(site.ReadFile("lib/news/active"), "comp.sys.ibm;world;30;1;18\nmisc.test;local;7;0;0\n");

  // Run by a user who may not write into the folder.
  site.OpenToAll();
  chmod((site / "lib/news").c_str(), 0555);
  testsupport::RunOptions options;
  options.args = {"raise", "misc.test"};
  options.env = {"DRELLO=" + site.root()};
  options.cwd = site.root();
  options.unprivileged = true;
  run = testsupport::RunProgram(testsupport::ProgramPath("news_demo"), options);
  EXPECT_EQ(run.exit_code, 1);  // the raised number was not saved
  EXPECT_EQ(run.output, "misc.test;local;7;0;1\nError: Access Denied: Rewriting " + site.root() +
                            "/lib/news/active\n");
  EXPECT_EQ(site.ReadFile("lib/news/active"), "comp.sys.ibm;world;30;1;18\nmisc.test;local;7;0;0\n");
}

// A group at the 32-bit maximum takes no more articles; the other groups
// raised in the same run (as a cross-post files into each) still are.
TEST(SaveActiveProgram, GroupAtTheMaximumIsNotRaised) {
  Site site;
  site.WriteFile("lib/news/active", "a;w;1;1;17\nfull;w;1;1;4294967295\nb;w;1;1;4294967294\n");
  testsupport::RunResult run = RunProgram(site, "news_demo", {"raise", "a", "full", "b"});
  EXPECT_EQ(run.exit_code, 1) << "not every group was raised";
  EXPECT_EQ(run.output, "a;w;1;1;18\nError: No more article numbers in full.\nb;w;1;1;4294967295\n");
  EXPECT_EQ(site.ReadFile("lib/news/active"),
            "a;w;1;1;18\nfull;w;1;1;4294967295\nb;w;1;1;4294967295\n");

  // Nothing raised: the file is not rewritten.
  site.WriteFile("lib/news/active", "full;w;1;1;4294967295\n");
  run = RunProgram(site, "news_demo", {"raise", "full"});
  EXPECT_EQ(run.output, "Error: No more article numbers in full.\n");
  EXPECT_EQ(site.ReadFile("lib/news/active"), "full;w;1;1;4294967295\n");
}

TEST(SaveActiveProgram, LoadFailuresEndTheProgramWithCodeOne) {
  struct Case {
    const char* active;  // nullptr: no active file
    const char* output;  // after the site's folder is put for @
  } cases[] = {
      {nullptr, "\nError: No @/lib/news/active file found. \n"},
      {"a;w;1;2;3\nb;w;1;2;x\n", "\nError: Bad conversion of high sequence variable, Line 2\n"},
  };
  for (const Case& c : cases) {
    Site site;
    if (c.active) site.WriteFile("lib/news/active", c.active);
    testsupport::RunResult run = RunProgram(site, "news_demo", {"raise", "a"});
    std::string expected = c.output;
    if (size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, site.root());
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.exit_code, 1);
    if (c.active) {
      EXPECT_EQ(site.ReadFile("lib/news/active"), c.active);
    }
    // The news log comes first, even when the active file then fails.
    EXPECT_TRUE(site.Exists("spool/news/logfile"));
  }
}

}  // namespace

}  // namespace news
