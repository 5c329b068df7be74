// grpdirs run on a scratch site; its output goes to a pipe, so it is plain
// text.
#include "grpdirs/grpdirs.h"

#include <filesystem>

#include "support/news_site.h"

namespace grpdirs {

namespace {

using news_test::RunProgram;
using news_test::Site;

// The expected output with "N" standing for the site's news folder.
std::string Expect(const Site& site, const std::vector<std::string>& lines) {
  std::string text;
  for (std::string line : lines) {
    // The length of 1 replaces the N alone and keeps the slash: "N/comp" becomes the news folder's
    // path followed by "/comp". One replacement is enough because a report line names one path; a
    // line without "N/" passes through as it is.
    if (size_t at = line.find("N/"); at != std::string::npos) line.replace(at, 1, site / "news");
    text += line + "\n";
  }
  return text;
}

// Two runs on one site cover both outcomes of a level. The first finds an empty news folder and
// makes what is missing, the second has to find the same levels on disk.
TEST(Grpdirs, FirstRunCreatesEveryLevelSecondRunFindsThem) {
  Site site;
  // The lines end in CR LF here, while other tests use a bare LF. The groups have 3, 3 and 1
  // levels, so each run prints seven lines; comp and comp/sys are shared by the first two groups.
  const std::string active = "comp.sys.ibm;world;30;1;17\r\ncomp.sys.mac;world;30;0;0\r\njunk;local;7;0;0\r\n";
  site.WriteFile("lib/news/active", active);
  testsupport::RunResult run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, Expect(site, {
                                         "Creating \"N/comp\"... OK",
                                         "Creating \"N/comp/sys\"... OK",
                                         "Creating \"N/comp/sys/ibm\"... OK",
                                         "Directory \"N/comp\" already exists.",
                                         "Directory \"N/comp/sys\" already exists.",
                                         "Creating \"N/comp/sys/mac\"... OK",
                                         "Creating \"N/junk\"... OK",
                                     }));
  for (const char* dir : {"news/comp/sys/ibm", "news/comp/sys/mac", "news/junk"})
    EXPECT_TRUE(site.IsDirectory(dir)) << dir;
  EXPECT_TRUE(site.Exists("spool/news/logfile"));

  // A new process starts with an empty folder table, so these seven answers come from the names
  // read from disk and not from what the first run remembered.
  run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, Expect(site, {
                                         "Directory \"N/comp\" already exists.",
                                         "Directory \"N/comp/sys\" already exists.",
                                         "Directory \"N/comp/sys/ibm\" already exists.",
                                         "Directory \"N/comp\" already exists.",
                                         "Directory \"N/comp/sys\" already exists.",
                                         "Directory \"N/comp/sys/mac\" already exists.",
                                         "Directory \"N/junk\" already exists.",
                                     }));
  // grpdirs never rewrites the active file.
  EXPECT_EQ(site.ReadFile("lib/news/active"), active);
}

// Groups out of order, and levels of the same name below different
// parents: each level is reported for its own path.
TEST(Grpdirs, GroupsInAnyOrder) {
  // After a.b.c, the group x.b.c has the same names at its second and third level. The mismatch at
  // x cuts the remembered levels back to none, so b and c are looked up below x and made there
  // instead of being taken for those below a.
  Site site;
  // The groups x and a.b are upper levels of earlier groups, so they create nothing and yield
  // "already exists" lines. The last group goes one level deeper than x.b.c and adds one folder.
  // The levels add up to 3+3+3+3+1+2+4, which is 19 report lines.
  site.WriteFile("lib/news/active", "a.b.c;w;1;0;0\nx.b.c;w;1;0;0\na.b.d;w;1;0;0\na.c.c;w;1;0;0\nx;w;1;0;0\n"
                                    "a.b;w;1;0;0\nx.b.c.d;w;1;0;0\n");
  testsupport::RunResult run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, Expect(site, {
                                         "Creating \"N/a\"... OK",
                                         "Creating \"N/a/b\"... OK",
                                         "Creating \"N/a/b/c\"... OK",
                                         "Creating \"N/x\"... OK",
                                         "Creating \"N/x/b\"... OK",
                                         "Creating \"N/x/b/c\"... OK",
                                         "Directory \"N/a\" already exists.",
                                         "Directory \"N/a/b\" already exists.",
                                         "Creating \"N/a/b/d\"... OK",
                                         "Directory \"N/a\" already exists.",
                                         "Creating \"N/a/c\"... OK",
                                         "Creating \"N/a/c/c\"... OK",
                                         "Directory \"N/x\" already exists.",
                                         "Directory \"N/a\" already exists.",
                                         "Directory \"N/a/b\" already exists.",
                                         "Directory \"N/x\" already exists.",
                                         "Directory \"N/x/b\" already exists.",
                                         "Directory \"N/x/b/c\" already exists.",
                                         "Creating \"N/x/b/c/d\"... OK",
                                     }));
  for (const char* dir : {"news/a/b/c", "news/a/b/d", "news/a/c/c", "news/x/b/c/d"})
    EXPECT_TRUE(site.IsDirectory(dir)) << dir;
}

// A folder that cannot be made ends the run with exit code 1; its line
// names the error number with its reason.
TEST(Grpdirs, FailuresEndTheRunWithCodeOne) {
  // prepare is a plain function pointer, so the lambdas in the table cannot capture anything and
  // get the site as their argument. output holds every line up to and including the failing one.
  struct Case {
    const char* name;
    void (*prepare)(const Site&);
    std::vector<std::string> output;
  } cases[] = {
      {"no news folder", [](const Site& s) { std::filesystem::remove_all(s / "news"); },
       {"Creating \"N/a\"... FAILED. Error 3 (path not found)"}},
      {"a file where a folder should be", [](const Site& s) { s.WriteFile("news/b", "not a folder"); },
       {"Creating \"N/a\"... OK", "Creating \"N/a/x\"... OK", "Creating \"N/b\"... FAILED. Error 5 (access denied)"}},
      {"a file below the group's parent", [](const Site& s) { s.MakeDir("news/a"); s.WriteFile("news/a/x", ""); },
       {"Directory \"N/a\" already exists.", "Creating \"N/a/x\"... FAILED. Error 5 (access denied)"}},
  };
  // The cases reach the failure by different routes. Without a news folder the tree cannot be
  // opened, so CreateDirectory tries the full path and gets error 3 from the system. With a file
  // in the way the tree finds the name among the parent's entries, sees that it is no folder and
  // reports error 5 without trying to make it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    site.WriteFile("lib/news/active", "a.x;world;1;0;0\nb.y;world;1;0;0\nc;world;1;0;0\n");
    // The site must be spoilt before the program starts and after it has been set up, since one
    // case removes the news folder that the set-up made.
    c.prepare(site);
    testsupport::RunResult run = RunProgram(site, "grpdirs");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, Expect(site, c.output));
    // c is the last group in the list and nothing blocks it, so its folder would exist if the run
    // had gone on to later groups after the failure.
    EXPECT_FALSE(site.Exists("news/c"));  // nothing after the failure
  }
}

// Settings and the active file are read before the first folder is made, so an error in either
// leaves the news folder as empty as it was and prints no "Creating" line.
TEST(Grpdirs, StartUpFailuresComeFirst) {
  struct Case {
    const char* name;
    const char* active;  // nullptr: none
    const char* headers;  // nullptr: none
    const char* output;   // "@" stands for the site's folder
  } cases[] = {
      {"no active file", nullptr, "Subject:\n", "\nError: No @/lib/news/active file found. \n"},
      {"bad active line", "a;w;1;2;3\nb;w;x;0;0\n", "Subject:\n",
       "\nError: Bad conversion of expire variable, Line 2\n"},
      {"no headers file", "a;w;1;2;3\n", nullptr, "Error: File Not Found: Opening @/lib/news/headers\n"},
      {"bad colours", "a;w;1;2;3\n", "COL;x;4\n", "Error: Bad format of lowcolour variable in \"headers\" file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    if (c.active) site.WriteFile("lib/news/active", c.active);
    // A site comes with a headers file but without an active file. That is why a missing headers
    // file has to be removed here, while a missing active file just needs no write.
    if (c.headers)
      site.WriteFile("lib/news/headers", c.headers);
    else
      std::filesystem::remove(site / "lib/news/headers");
    testsupport::RunResult run = RunProgram(site, "grpdirs");
    std::string expected = c.output;
    // Messages without "@" are compared as they stand; in the others the one "@" becomes the
    // site's root, which differs from run to run.
    if (size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, site.root());
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(std::filesystem::is_empty(site / "news"));
  }
}

// Lookups use the lower-cased name, while new folders go below the path as it is on disk. So comp
// finds Comp, and comp.x is made as Comp/x. Changing from comp to Comp breaks the exact match with
// the group before, and the table then leads to the same folder.
TEST(Grpdirs, NamesAndFoldersThatNeedCare) {
  Site site;
  // A folder that exists in another letter case is the same folder, also
  // after a group in one case has been made below it in the other.
  site.MakeDir("news/Comp");
  site.WriteFile("lib/news/active", "comp.x;w;1;0;0\nComp.y;w;1;0;0\ncomp.y;w;1;0;0\nsingle;w;1;0;0\n");
  testsupport::RunResult run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.exit_code, 0);
  // The report keeps the spelling of the active file, not that of the disk: the same folder
  // appears as N/comp and N/Comp. The third group finds the y made by the second, so its line says
  // "already exists".
  EXPECT_EQ(run.output, Expect(site, {
                                         "Directory \"N/comp\" already exists.",
                                         "Creating \"N/comp/x\"... OK",
                                         "Directory \"N/Comp\" already exists.",
                                         "Creating \"N/Comp/y\"... OK",
                                         "Directory \"N/comp\" already exists.",
                                         "Directory \"N/comp/y\" already exists.",
                                         "Creating \"N/single\"... OK",
                                     }));
  EXPECT_TRUE(site.IsDirectory("news/Comp/x"));
  EXPECT_TRUE(site.IsDirectory("news/Comp/y"));
  // On a file system that tells letter case apart, this shows that no second folder was made
  // beside Comp.
  EXPECT_FALSE(site.Exists("news/comp"));
}

// A hierarchy kept elsewhere through a symbolic link: its groups are made
// through the link, one after the other in the same linked folder.
TEST(Grpdirs, HierarchyBehindASymbolicLink) {
  Site site;
  // The link targets lie outside the news folder. news/comp leads to elsewhere/comp and
  // news/rec/sub to elsewhere itself, so x and y end up beside the comp folder there.
  site.MakeDir("elsewhere/comp");
  site.MakeDir("news/rec");
  std::filesystem::create_directory_symlink(site / "elsewhere/comp", site / "news/comp");
  std::filesystem::create_directory_symlink(site / "elsewhere", site / "news/rec/sub");
  // Three groups in comp take MakeIn through its steps: comp.a is made by its path, comp.b is the
  // second in a row and makes it try to hold the parent open, and comp.c relies on the remembered
  // result of that try. rec.sub repeats this with the link one level down.
  site.WriteFile("lib/news/active", "comp.a;w;1;0;0\ncomp.b;w;1;0;0\ncomp.c;w;1;0;0\nrec.sub.x;w;1;0;0\n"
                                    "rec.sub.y;w;1;0;0\n");
  testsupport::RunResult run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, Expect(site, {
                                         "Directory \"N/comp\" already exists.",
                                         "Creating \"N/comp/a\"... OK",
                                         "Directory \"N/comp\" already exists.",
                                         "Creating \"N/comp/b\"... OK",
                                         "Directory \"N/comp\" already exists.",
                                         "Creating \"N/comp/c\"... OK",
                                         "Directory \"N/rec\" already exists.",
                                         "Directory \"N/rec/sub\" already exists.",
                                         "Creating \"N/rec/sub/x\"... OK",
                                         "Directory \"N/rec\" already exists.",
                                         "Directory \"N/rec/sub\" already exists.",
                                         "Creating \"N/rec/sub/y\"... OK",
                                     }));
  // Looking in the target folders, not through the links, proves that the links were followed and
  // not replaced by real folders.
  for (const char* dir : {"elsewhere/comp/a", "elsewhere/comp/b", "elsewhere/comp/c", "elsewhere/x", "elsewhere/y"})
    EXPECT_TRUE(site.IsDirectory(dir)) << dir;
}

// Points the site's NEWS value at folder below the site.
void SetNews(const Site& site, const std::string& folder) {
  std::string cfg = site.ReadFile("drello.cfg");
  // The replaced length is 5 for "news;", the root's length, and 5 for "/news". The setting must
  // still have its initial value: if the text is not found, replace throws std::out_of_range and
  // the test fails there.
  cfg.replace(cfg.find("news;" + site.root() + "/news"), 5 + site.root().size() + 5,
              "news;" + site.root() + "/" + folder);
  site.WriteFile("drello.cfg", cfg);
}

TEST(Grpdirs, SampleSitePathsUseSlashes) {
  testsupport::TempDir dir;
  testsupport::MakeSampleSite(dir.path());
  testsupport::RunOptions options;
  // This test starts the program without the Site helper, so it passes the site's folder in the
  // DRELLO variable itself and also makes it the working directory.
  options.env = {"DRELLO=" + dir.path()};
  options.cwd = dir.path();
  testsupport::RunResult run = testsupport::RunProgram(testsupport::ProgramPath("grpdirs"), options);
  EXPECT_EQ(run.exit_code, 0);
  const std::string n = dir / "news";
  // The ten lines come from groups of 3, 3, 2 and 2 levels. The group level called news is an
  // ordinary level and gets its own folder inside the news folder of the same name.
  EXPECT_EQ(run.output, "Creating \"" + n + "/comp\"... OK\nCreating \"" + n + "/comp/sys\"... OK\n"
                        "Creating \"" + n + "/comp/sys/ibm\"... OK\nDirectory \"" + n + "/comp\" already exists.\n"
                        "Directory \"" + n + "/comp/sys\" already exists.\nCreating \"" + n + "/comp/sys/mac\"... OK\n"
                        "Creating \"" + n + "/misc\"... OK\nCreating \"" + n + "/misc/test\"... OK\n"
                        "Creating \"" + n + "/news\"... OK\nCreating \"" + n + "/news/announce\"... OK\n");
  EXPECT_EQ(run.output.find('\\'), std::string::npos);
}

// Dots separate levels in group names but not in the NEWS value, so news.d has to stay one folder.
// The second case makes each path longer than 120 characters, and it must come out whole in the
// report and on disk.
TEST(Grpdirs, NewsFolderWithADotAndASiteBelowADeepFolder) {
  testsupport::TempDir outer;
  const std::string deep(120, 'd');
  outer.MakeDir(deep);
  struct Case {
    const char* name;
    std::string base;  // where the site lies
    const char* news;  // its news folder
  } cases[] = {
      {"a dot in NEWS", "", "news.d"},
      {"a site below a 120-character folder", outer / deep, "news"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site(c.base);
    // The news folder has to exist beforehand, because the program makes folders below NEWS but
    // not NEWS itself.
    site.MakeDir(c.news);
    SetNews(site, c.news);
    site.WriteFile("lib/news/active", "comp.sys;w;1;0;0\n");
    testsupport::RunResult run = RunProgram(site, "grpdirs");
    const std::string n = site / c.news;
    EXPECT_EQ(run.output, "Creating \"" + n + "/comp\"... OK\nCreating \"" + n + "/comp/sys\"... OK\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(site.IsDirectory(std::string(c.news) + "/comp/sys"));
  }
}

// The shown path is NEWS, a separator and the levels, joined without looking at how NEWS ends. The
// value "news/" therefore gives "news//a" in the report, while the folder made is still news/a.
TEST(Grpdirs, NewsValueEndingInASeparator) {
  Site site;
  SetNews(site, "news/");
  site.WriteFile("lib/news/active", "a.b;w;1;0;0\n");
  testsupport::RunResult run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.output, "Creating \"" + site.root() + "/news//a\"... OK\nCreating \"" + site.root() +
                            "/news//a/b\"... OK\n");
  EXPECT_TRUE(site.IsDirectory("news/a/b"));
}

// An empty active file is valid, unlike a missing one: the group list has no entries, the loop
// does not run, and the exit code is 0. The empty output also shows that clearing the screen
// writes nothing into a pipe.
TEST(Grpdirs, EmptyActiveFileCreatesNothing) {
  Site site;
  site.WriteFile("lib/news/active", "");
  testsupport::RunResult run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
}

TEST(Grpdirs, TenThousandGroups) {
  Site site(Site::MemoryFolder());
  std::string active;
  // i % 100 also fixes i % 10, so each s folder belongs to one h folder: s37 occurs below h7
  // alone. That gives 100 second-level folders, not 1,000. Neighbouring groups differ in their
  // first level, so the levels of the group before are of no help and the lookups go to the folder
  // table.
  for (int i = 0; i < 10000; ++i)
    active += "h" + std::to_string(i % 10) + ".s" + std::to_string(i % 100) + ".g" + std::to_string(i) +
              ";world;30;0;0\n";
  site.WriteFile("lib/news/active", active);
  testsupport::RunResult run = RunProgram(site, "grpdirs");
  EXPECT_EQ(run.exit_code, 0);
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // 10 + 100 + 10,000 folders made; every group's two upper levels after
  // their first time reported as existing.
  EXPECT_EQ(count(run.output, "... OK\n"), 10110u);
  // Each group prints two upper-level lines, 20,000 together. Of these, 110 are the "Creating"
  // lines of the first meeting, which leaves 19,890.
  EXPECT_EQ(count(run.output, " already exists.\n"), 20000u - 110u);
  EXPECT_TRUE(site.IsDirectory("news/h9/s99/g9999"));
  // Now the lowest levels exist as well, so 10,000 groups with three levels give 30,000 "already
  // exists" lines and no folder is made.
  run = RunProgram(site, "grpdirs");
  EXPECT_EQ(count(run.output, " already exists.\n"), 30000u);
  EXPECT_EQ(count(run.output, "Creating"), 0u);
}

}  // namespace

}  // namespace grpdirs
