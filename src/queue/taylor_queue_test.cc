// Taylor UUCP's queue layout: command-file lines, and joblist and spoolsum
// on hand-made Taylor queues, hostile ones among them. The same programs on
// jobs queued by Taylor's own uucp and uux are tested in tests/queue.
#include "queue/taylor_queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "support/joblist_site.h"

namespace queue {

namespace {

using joblist_test::LinesAfterBanner;
using joblist_test::RunJoblist;
using joblist_test::Site;
using testsupport::RunResult;

// Takes well-formed lines through ParseTaylorLine and on through TaylorCommandText, then makes
// sure that malformed ones are refused.
TEST(TaylorLineTest, ParsesTheLinesUucpAndUuxWrite) {
  struct Case {
    const char* line;
    char kind;
    const char* from;
    const char* to;
    const char* user;
    // Empty for R and X lines: the parser returns after their options and never reaches a temp
    // field.
    const char* temp;
    const char* shown;  // the listing's command for system ferret
  } cases[] = {
      {"S /tmp/msg.txt ~/incoming/ root -Cd D.0001 0644 ", 'S', "/tmp/msg.txt", "~/incoming/", "root", "D.0001",
       "uucp /tmp/msg.txt ferret!~/incoming/"},
      {"S /tmp/msg.txt ~/x joe -cd D.0 0644", 'S', "/tmp/msg.txt", "~/x", "joe", "D.0", "uucp /tmp/msg.txt ferret!~/x"},
      {"E D.0003 D.marmotsN0003 bob -C D.0003 0666 \"\" 0 rmail bob", 'E', "D.0003", "D.marmotsN0003", "bob",
       "D.0003", "rmail bob"},
      {"E D.0001 D.marmotsN0001 news -CZ D.0001 0666 \"\" 0 rnews", 'E', "D.0001", "D.marmotsN0001", "news", "D.0001",
       "rnews"},
      // SVR4's "dummy" before the size; tabs separate fields too.
      {"E\tD.1 D.2 ann -C D.1 0666 dummy \"\" 12 rmail  ann x", 'E', "D.1", "D.2", "ann", "D.1", "rmail  ann x"},
      {"S D.X0005 X.marmotsN0005 root -C D.X0005 0666 ", 'S', "D.X0005", "X.marmotsN0005", "root", "D.X0005",
       "uucp D.X0005 ferret!X.marmotsN0005"},
      {"R /etc/motd /tmp/pub/ root -d", 'R', "/etc/motd", "/tmp/pub/", "root", "", "uucp ferret!/etc/motd /tmp/pub/"},
      {"X ~/f gnu!~/g joe -", 'X', "~/f", "gnu!~/g", "joe", "", "uucp ferret!~/f gnu!~/g"},
      // Backslash quoting when the options hold "q".
      {"S /tmp/a\\sb ~/c\\\\d jo\\145 -Cq D.0007 0644", 'S', "/tmp/a b", "~/c\\d", "joe", "D.0007",
       "uucp /tmp/a b ferret!~/c\\d"},
      {"E D.1 D.2 joe -Cq D.1 0666 \"\" 0 echo a\\sb\\x41\\7", 'E', "D.1", "D.2", "joe", "D.1", "echo a bA\a"},
      // \x takes two hexadecimal digits at most: one byte.
      {"E D.1 D.2 joe -Cq D.1 0666 \"\" 0 x\\x414243\\x\\q", 'E', "D.1", "D.2", "joe", "D.1", "xA4243\\x\\q"},
      // Without "q" a backslash is a plain character.
      {"S /tmp/a\\sb ~/c joe -C D.0007 0644", 'S', "/tmp/a\\sb", "~/c", "joe", "D.0007", "uucp /tmp/a\\sb ferret!~/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TaylorLine line;
    // An assertion rather than an expectation, since the fields of a line that failed to parse say
    // nothing worth comparing.
    ASSERT_TRUE(ParseTaylorLine(c.line, &line));
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.from, c.from);
    EXPECT_EQ(line.to, c.to);
    EXPECT_EQ(line.user, c.user);
    EXPECT_EQ(line.temp, c.temp);
    EXPECT_EQ(TaylorCommandText(line, "ferret"), c.shown);
  }
  // These fail at different steps: no field at all, a kind that is unknown or longer than one
  // letter, too few fields, options without the leading "-", a mode that is not a number ("rw"),
  // or an E line that lacks its notify, size or command. In the E line that ends in "0 ", the
  // blank after the size is taken along with it, which leaves an empty command.
  for (const char* bad : {"", "P", "H", "HY", "SS a b c -x D.1 0644", "Z a b c -", "S a b c", "S a b c x D.1 0644",
                          "R a b c", "S a b c - D.1", "S a b c - D.1 rw", "E a b c - D.1 0666",
                          "E a b c - D.1 0666 \"\"", "E a b c - D.1 0666 \"\" 0", "E a b c - D.1 0666 \"\" 0 ",
                          " \t"}) {
    TaylorLine line;
    EXPECT_FALSE(ParseTaylorLine(bad, &line)) << bad;
  }
}

// A name needs at least one character after "D.", so "D.0" passes and "D." does not, and the
// prefix must be in capitals. Names such as "D.a/b", "D..." and "D.a\b" do have the prefix and the
// length; it is IsQueueFileName that turns them down.
TEST(TaylorLineTest, DataFolderOnlyForNamesThatStayInIt) {
  struct Case {
    const char* temp;
    const char* folder;
  } cases[] = {
      {"D.0001", "D."}, {"D.0", "D."}, {"D.X0005", "D.X"}, {"D.Xy", "D.X"}, {"D.", ""}, {"", ""},
      {"X.marmotsN0001", ""}, {"C.N0001", ""}, {"/etc/passwd", ""}, {"D../../x", ""}, {"D.a/b", ""},
      {"D...", ""}, {"D.a\\b", ""}, {"D.a\nb", ""}, {"d.0001", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TaylorDataFolder(c.temp), c.folder) << c.temp;
}

// A site whose neighbour ferret has a Taylor queue, and a file outside the
// queue that nothing may touch.
class TaylorSite : public Site {
 public:
  // All four folders exist from the start, so a test only adds files or replaces a folder by a
  // link. The secret file is 12 bytes long with its line end, a size that the listing test expects
  // to see.
  TaylorSite() {
    WriteSystems("ferret Any HAYES 2400 ATDT5551234\n");
    for (const char* sub : {"C.", "D.", "D.X", "X."}) MakeDir("spool/uucp/ferret/" + std::string(sub));
    WriteFile("outside/secret", "secret data\n");
    // Were this file ever read through a link, its command would appear in the listing; a later
    // test searches the output for "elsewhere".
    WriteFile("outside/C./C.Nother", "E D.0009 D.x joe -C D.0009 0666 \"\" 0 read from elsewhere\n");
  }
  // A command file of ferret, dated.
  void Job(const std::string& name, const std::string& text) const {
    // The name is given without its "C.", the way joblist shows it and takes it after -d.
    Queue("ferret/C./C." + name, text);
    // The date is set after the file is written, since writing would replace it with the current
    // time. Expected lines can then hold a fixed SEP 20 14:05.
    SetTime("spool/uucp/ferret/C./C." + name, 2024, 9, 20, 14, 5);
  }
  // Whatever is at the path goes first, because create_symlink fails on a name that exists. It may
  // be a whole folder, such as the "D." made by the constructor, hence remove_all.
  void Link(const std::string& below_uucp, const std::string& target) const {
    std::filesystem::remove_all(*this / ("spool/uucp/" + below_uucp));
    std::filesystem::create_symlink(target, *this / ("spool/uucp/" + below_uucp));
  }
};

// The expected output of joblist -d after its banner: the heading between two blank lines, then
// any error lines.
const std::vector<std::string> Deleting(const std::string& job, std::vector<std::string> more = {}) {
  std::vector<std::string> lines = {"", "Deleting Job " + job, ""};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Gives the list of files expected after a deletion. A path that is not in the list is passed over
// without notice, so each one named in gone should have been queued beforehand.
std::vector<std::string> Without(std::vector<std::string> all, const std::vector<std::string>& gone) {
  for (const std::string& g : gone) all.erase(std::remove(all.begin(), all.end(), g), all.end());
  return all;
}

// Sets up three neighbours, two in Taylor's layout and one in the suite's own, and compares the
// full joblist output and then spoolsum's counts for the same site.
TEST(TaylorJoblistTest, ListsJobsInNameOrderWithSizesFromTheirDataFiles) {
  TaylorSite site;
  site.WriteSystems("owl Any HAYES 2400 x\nferret Any HAYES 2400 x\nyak-with-long-name x\n");
  // The jobs are written out of order on purpose: NB0002 comes before NA0001 here and after it in
  // the listing, which shows that List sorts the names.
  site.Job("NB0002", "E D.0002 D.marmotN0002 bob -C D.0002 0666 \"\" 0 rmail ann\n");
  site.QueueSized("ferret/D./D.0002", 512);
  // No D.0 is in the spool, so LineSize goes on to the local file named by the S line and takes
  // its size.
  site.Job("NA0001", "S " + site.root() + "/outside/secret ~/in/ joe -c D.0 0644\n");  // 12 bytes, never copied
  // The sizes of a job's lines add up: 12 bytes of the local file, as D.0004 is not there, and 60
  // of D.X0005 make the 72 in the listing. User and command come from the first line alone.
  site.Job("NC0003",
           "S " + site.root() + "/outside/secret D.marmotN0004 ann -c D.0004 0666\n"
           "S D.X0005 X.marmotN0005 ann -C D.X0005 0666\n");
  // A temp name that starts with "D.X" is looked up in the folder "D.X", not in "D.".
  site.QueueSized("ferret/D.X/D.X0005", 60);
  // An R line adds nothing to the size, so this job shows 0.
  site.Job("AZ0004", "R /etc/motd /tmp/pub/ root -d\n");
  site.Job("NE0005", "garbage\n");           // no transfer line: name and date
  // The text is a valid S line, so it is only the missing "C." in front of the name that keeps
  // this file out of the list and the count.
  site.Queue("ferret/C./stray", "S a b c - D.1 0644\n");  // not a command file name
  // joblist has no line for an execute file; it turns up as "1 Xqt" in the summary further down.
  site.Queue("ferret/X./X.ferretX0001", "C rmail joe\n");
  // yak: a Taylor queue under a name longer than eight characters.
  site.MakeDir("spool/uucp/yak-with-long-name/C.");
  // D.1 does not exist, and an E line has no local file to fall back on, so the size is 0.
  site.Queue("yak-with-long-name/C./C.N1", "E D.1 D.2 joe -C D.1 0666 \"\" 0 rnews\n");
  site.SetTime("spool/uucp/yak-with-long-name/C./C.N1", 2025, 1, 2, 3, 4);
  // owl: the queue's own layout beside them.
  site.Queue("owl/a0042.c", "S D.owla0042\n");
  site.QueueSized("owl/a0042.d", 7);
  site.Queue("marmot/a0042.b", "C rmail bob@owl\nR joe\n");
  // This date, not one of the files in owl, is what owl's line shows: MAR 07 09:08.
  site.SetTime("spool/uucp/marmot/a0042.b", 2024, 3, 7, 9, 8);

  RunResult run = RunJoblist(site, {});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(LinesAfterBanner(run.output),
            (std::vector<std::string>{
                "",
                "owl:",
                "0042  joe           7  MAR 07 09:08 rmail bob@owl",
                "",
                "ferret:",
                "AZ0004  root          0  SEP 20 14:05 uucp ferret!/etc/motd /tmp/pub/",
                "NA0001  joe          12  SEP 20 14:05 uucp " + site.root() + "/outside/secret ferret!~/in/",
                "NB0002  bob         512  SEP 20 14:05 rmail ann",
                "NC0003  ann          72  SEP 20 14:05 uucp " + site.root() + "/outside/secret ferret!D.marmotN0004",
                "NE0005                0  SEP 20 14:05 ",
                "",
                "yak-with-long-name:",
                "N1  joe           0  JAN 02 03:04 rnews",
            }))
      << run.output;

  testsupport::RunOptions options;
  options.env = {"DRELLO=" + site.root()};
  RunResult sum = testsupport::RunProgram(testsupport::ProgramPath("spoolsum"), options);
  // Searched for within the output, since the program writes its banner as well. The five commands
  // of ferret are the five jobs above without the stray file.
  EXPECT_NE(sum.output.find("owl       1 Cmd     ---        ---\n"
                            "ferret    5 Cmds     1 Xqt     ---\n"
                            "yak-with-long-name 1 Cmd     ---        ---\n"),
            std::string::npos)
      << sum.output;
}

// Deletes one of two queued jobs and compares the complete list of files before and after, so a
// file too many shows up just as one too few.
TEST(TaylorJoblistTest, DeletesTheDataFilesItsLinesNameThenTheCommandFile) {
  TaylorSite site;
  site.Job("NC0003",
           "S " + site.root() + "/outside/secret D.marmotN0004 ann -c D.0004 0666\n"
           "S D.X0005 X.marmotN0005 ann -C D.X0005 0666\n"
           "E D.0006 D.marmotN0006 ann -C D.0006 0666 \"\" 0 rmail x\n");
  site.Queue("ferret/D.X/D.X0005", "C cat\n");
  site.Queue("ferret/D./D.0006", "body");
  // uux names a temp file even when it copies nothing (-c); a file of that
  // name goes with the job, as uustat -k deletes it.
  site.Queue("ferret/D./D.0004", "x");
  // A second job of the same neighbour, whose command and data files must both survive the
  // deletion of NC0003.
  site.Job("NA0001", "E D.0001 D.marmotN0001 ann -C D.0001 0666 \"\" 0 rmail y\n");
  site.Queue("ferret/D./D.0001", "keep");
  std::vector<std::string> before = site.Files();
  RunResult run = RunJoblist(site, {"-d", "NC0003"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(LinesAfterBanner(run.output), Deleting("NC0003"));
  // The local file that the first S line sends is not among those gone: Delete takes the temp
  // names of the lines, never their sources.
  EXPECT_EQ(site.Files(), Without(before, {"spool/uucp/ferret/C./C.NC0003", "spool/uucp/ferret/D.X/D.X0005",
                                           "spool/uucp/ferret/D./D.0006", "spool/uucp/ferret/D./D.0004"}));

  // A job that is not queued, in a site with a Taylor queue.
  before = site.Files();
  // NC0003 has just been deleted, and "../NA0001" must not be understood as a path to NA0001,
  // which is still queued.
  for (const char* job : {"NC0003", "nosuch", "../NA0001", "0042"}) {
    run = RunJoblist(site, {"-d", job});
    EXPECT_EQ(run.exit_code, 1);
    std::string error = std::string(job) == "0042" ? "Error: No job 0042 is queued for marmot"
                                                   : "Error: No job " + std::string(job) + " is queued";
    EXPECT_EQ(LinesAfterBanner(run.output), Deleting(job, {error})) << job;
    EXPECT_EQ(site.Files(), before);
  }
}

// Run by a user who may not write one of the job's folders: the first file
// that could not go gives its error before anything is deleted.
TEST(TaylorJoblistTest, AFolderThisUserMayNotWriteDeletesNothing) {
  // Root is not held back by folder permissions, so joblist has to run as another user, and only
  // root can start it that way.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run joblist as nobody";
  for (const char* locked : {"D.", "C."}) {
    SCOPED_TRACE(locked);
    TaylorSite site;
    site.OpenToAll();
    site.Job("N1", "S D.X0005 X.marmotN0005 ann -C D.X0005 0666\n"
                   "E D.0006 D.marmotN0006 ann -C D.0006 0666 \"\" 0 rmail x\n");
    site.Queue("ferret/D.X/D.X0005", "C rmail x\n");
    site.Queue("ferret/D./D.0006", "body");
    // Removing a file takes write permission on its folder, not on the file. Each folder but the
    // locked one is opened to everybody, the empty entry being ferret's own folder.
    for (const char* folder : {"", "/C.", "/D.", "/D.X"})
      if (std::string(folder) != "/" + std::string(locked))
        chmod((site / ("spool/uucp/ferret" + std::string(folder))).c_str(), 0777);
    std::vector<std::string> before = site.Files();
    testsupport::RunOptions options;
    options.args = {"-d", "N1"};
    options.env = {"DRELLO=" + site.root()};
    options.cwd = site.root();
    options.unprivileged = true;
    RunResult run = testsupport::RunProgram(testsupport::ProgramPath("joblist"), options);
    // Files are checked in the order Delete collects them: data files line by line, then the
    // command file. With "D." locked, D.X0005 passes and D.0006 is refused; with "C." locked, both
    // data files pass and C.N1 is refused.
    std::string first = std::string(locked) == "D." ? "spool/uucp/ferret/D./D.0006" : "spool/uucp/ferret/C./C.N1";
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_NE(run.output.find("Runtime error 5: access denied (" + site / first + ")"), std::string::npos)
        << run.output;
    // D.X0005 lies in a writable folder and could have gone. That it is still there shows that the
    // check covers all files before the first deletion.
    EXPECT_EQ(site.Files(), before);
  }
}

// Hostile command files and links: nothing outside ferret's folders goes,
// and what a link leads to is not read.
TEST(TaylorJoblistTest, HostileCommandFilesDeleteNothingOutsideTheQueue) {
  struct Case {
    const char* what;
    std::string job;                            // the command file C.N1
    // Runs after the command file is written, so it can put links in place of files and folders.
    std::function<void(const TaylorSite&)> setup;
    std::vector<std::string> listing;            // ferret's lines (after "ferret:")
    std::vector<std::string> errors;             // after the Deleting lines
    std::vector<std::string> deleted;            // below the site
  };
  const std::string kC = "spool/uucp/ferret/C./C.N1";
  auto none = [](const TaylorSite&) {};
  char passwd[64];
  // The size of /etc/passwd differs between machines, so this line is put together at run time,
  // with the size right-aligned in twelve columns as the listing has it.
  std::snprintf(passwd, sizeof passwd, "N1  joe%12ju  SEP 20 14:05 ",
                static_cast<uintmax_t>(std::filesystem::file_size("/etc/passwd")));
  // Shared by three E lines whose data file is refused by name or sits behind a link. The size
  // must be 0: following a link to the secret file would show 12.
  const std::string kRm = "N1  joe           0  SEP 20 14:05 rm";
  // Two outcomes differ here. A data name with a bad form is reported and skipped, and the command
  // file still goes; a link found when the files are checked stops the whole deletion, so the list
  // of deleted files stays empty.
  std::vector<Case> cases = {
      {"an S line naming a local file outside", "S /etc/passwd ~/x joe -c D.0 0644\n", none,
       {passwd + std::string("uucp /etc/passwd ferret!~/x")}, {}, {kC}},
      {"a data name with ..", "E D.../../../outside/secret x joe -C D.../../../outside/secret 0666 \"\" 0 rm\n",
       none, {kRm}, {"Error: Not a data file of job N1: D.../../../outside/secret"}, {kC}},
      {"a data name with /", "S /x y joe -C D./../../../outside/secret 0666\n", none,
       {"N1  joe           0  SEP 20 14:05 uucp /x ferret!y"},
       {"Error: Not a data file of job N1: D./../../../outside/secret"}, {kC}},
      {"an absolute data name", "S /x y joe -C /etc/passwd 0666\n", none,
       {"N1  joe           0  SEP 20 14:05 uucp /x ferret!y"}, {"Error: Not a data file of job N1: /etc/passwd"},
       {kC}},
      {"a data file that is a link", "E D.0001 x joe -C D.0001 0666 \"\" 0 rm\n",
       [](const TaylorSite& s) { s.Link("ferret/D./D.0001", s / "outside/secret"); }, {kRm},
       {"Error: Not in queue: PATH/spool/uucp/ferret/D./D.0001"}, {}},
      {"D./ a link", "E D.0001 x joe -C D.0001 0666 \"\" 0 rm\n",
       [](const TaylorSite& s) {
         // A real file waits behind the link under the very name the job gives, so it is the link
         // that keeps it from being found, not a missing file.
         s.WriteFile("outside/D.0001", "x");
         s.Link("ferret/D.", s / "outside");
       },
       {kRm}, {"Error: Not in queue: PATH/spool/uucp/ferret/D./D.0001"}, {}},
      {"the command file a link", "", [](const TaylorSite& s) { s.Link("ferret/C./C.N1", s / "outside/C./C.Nother"); },
       {"N1  " + std::string(14, ' ') + "0  ??? 00 00:00 "},
       {"Error: Access Denied: Opening PATH/spool/uucp/ferret/C./C.N1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TaylorSite site;
    // Left empty by the case whose setup makes the command file itself a link.
    if (!c.job.empty()) site.Job("N1", c.job);
    c.setup(site);
    // The cases are built before their sites exist, so their errors say PATH where the site's root
    // belongs; it is filled in here, on a copy of the line.
    auto path = [&](std::string line) {
      size_t at = line.find("PATH");
      return at == std::string::npos ? line : line.replace(at, 4, site.root());
    };
    RunResult list = RunJoblist(site, {});
    std::vector<std::string> listed = {"", "ferret:"};
    listed.insert(listed.end(), c.listing.begin(), c.listing.end());
    EXPECT_EQ(LinesAfterBanner(list.output), listed) << list.output;
    EXPECT_EQ(list.output.find("elsewhere"), std::string::npos);
    std::vector<std::string> before = site.Files();
    RunResult del = RunJoblist(site, {"-d", "N1"});
    EXPECT_EQ(del.exit_code, c.errors.empty() ? 0 : 1) << "a deletion refused ends with 1";
    std::vector<std::string> errors;
    for (const std::string& e : c.errors) errors.push_back(path(e));
    EXPECT_EQ(LinesAfterBanner(del.output), Deleting("N1", errors)) << del.output;
    EXPECT_EQ(site.Files(), Without(before, c.deleted));
    // Comparing lists of files would miss a file that was kept but overwritten, so the content is
    // checked too.
    EXPECT_EQ(site.ReadFile("outside/secret"), "secret data\n");
  }
}

// A folder on the way that is a link: the listing says so and reads nothing
// through it, -d finds nothing there to delete.
TEST(TaylorJoblistTest, LinkedFoldersAreNotEntered) {
  for (const char* linked : {"ferret/C.", "ferret"}) {
    SCOPED_TRACE(linked);
    TaylorSite site;
    // With "D." and "X." beside the "C." made by the constructor, the outside folder looks like a
    // complete Taylor queue to anything that follows the link.
    site.WriteFile("outside/D./D.0009", "x");
    site.MakeDir("outside/X.");
    // Either link would lead to the same command file, C.Nother: the first directly to its folder,
    // the second one level higher.
    if (std::string(linked) == "ferret/C.")
      site.Link(linked, site / "outside/C.");
    else
      site.Link(linked, site / "outside");
    std::vector<std::string> before = site.Files();
    RunResult list = RunJoblist(site, {});
    EXPECT_EQ(LinesAfterBanner(list.output),
              (std::vector<std::string>{
                  "", "Error: Access Denied: Opening " + site.root() + "/spool/uucp/ferret/C."}))
        << list.output;
    // Nother is the job that a followed link would turn up. Find returns false when OpenSub fails,
    // so the answer is that no such job is queued, not an access error.
    RunResult del = RunJoblist(site, {"-d", "Nother"});
    EXPECT_EQ(LinesAfterBanner(del.output), Deleting("Nother", {"Error: No job Nother is queued"}));
    EXPECT_EQ(site.Files(), before);
  }
}

}  // namespace

}  // namespace queue
