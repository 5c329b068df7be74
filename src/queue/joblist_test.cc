#include "queue/joblist.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/config.h"
#include "queue/dos_queue.h"
#include "queue/job_line.h"
#include "queue/job_name.h"
#include "support/joblist_site.h"
#include "support/config_values.h"

namespace queue {

using common::Config;

namespace {

using joblist_test::LinesAfterBanner;
using joblist_test::RunJoblist;
using joblist_test::Site;
using testsupport::RunResult;

uint16_t Date(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
uint16_t Time(int hour, int minute) { return static_cast<uint16_t>(hour << 11 | minute << 5); }

TEST(JobDetailsTest, SizeEndsInColumnFifteenAndDateFollows) {
  struct Case {
    const char* requestor;
    int64_t size;
    uint16_t date, time;
    const char* expected;
  } cases[] = {
      {"joe", 512, Date(2024, 9, 20), Time(14, 5), "         512  SEP 20 14:05 "},
      {"", 0, Date(1999, 1, 2), Time(0, 0), "              0  JAN 02 00:00 "},
      {"abcdefghijklmn", 42, Date(2024, 12, 31), Time(23, 59), "42  DEC 31 23:59 "},
      {"abcdefghijklmno", 42, Date(2024, 7, 4), Time(9, 7), "42  JUL 04 09:07 "},  // 15: no blank
      {"abcdefghijklmnop", 2048, Date(2025, 1, 2), Time(3, 4), "2048  JAN 02 03:04 "},  // 16
      {"joe", 3000000000LL, Date(2024, 5, 1), Time(1, 2), "  3000000000  MAY 01 01:02 "},
      {"joe", 1, Date(2024, 0, 9), Time(10, 11), "           1  ??? 09 10:11 "},  // month 0
      {"joe", 1, Date(2024, 13, 9), Time(10, 11), "           1  ??? 09 10:11 "},
      {"joe", 1, Date(2024, 15, 9), Time(10, 11), "           1  ??? 09 10:11 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.requestor + JobDetails(c.requestor, c.size, c.date, c.time),
              std::string(c.requestor) + c.expected);
  }
}

TEST(ParseJobDescriptionTest, TakesTheLastCommandAndRequestorLines) {
  struct Case {
    const char* text;
    const char* command;
    const char* requestor;
  } cases[] = {
      {"C xcmd bob\nR joe\nF D.foobarA0042\n", "xcmd bob", "joe"},
      {"R joe\nC rnews", "rnews", "joe"},           // no line end at the end
      {"C first\nR a\nC second\nR b\n", "second", "b"},  // the last one counts
      {"C\tuux -r\nR:joe\n", "uux -r", "joe"},       // any separator character
      {"C\nR", "", ""},                               // kind letters alone
      {"c rnews\nr joe\nZ other\n\n", "", ""},        // kinds are capital letters
      {"", "", ""},
      {"S D.x D.x joe\nC rmail ann\n", "rmail ann", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JobDescription d = ParseJobDescription(c.text);
    EXPECT_EQ(d.command, c.command);
    EXPECT_EQ(d.requestor, c.requestor);
  }
}

TEST(JobNameTest, FourLettersOrDigitsAreAJobNumber) {
  for (const char* good : {"0042", "A0b9", "zzzz"}) EXPECT_TRUE(JobName(good).IsNumber()) << good;
  for (const char* bad : {"", "ab", "004", "0042x", "../x", "a/b1", "00 2", "00\\2", "004.", "..00",
                          "00:2", "004\n", "\xe9" "004"})
    EXPECT_FALSE(JobName(bad).IsNumber()) << bad;
}

// A job's name maps to its files and back, in both layouts.
TEST(JobNameTest, MapsJobsToTheirFilesAndBack) {
  JobName job("0A42");
  EXPECT_EQ(job.DescriptionFile(), "A0A42.B");
  EXPECT_EQ(job.TaylorCommandFile(), "C.0A42");
  // Spool names map to lower case: the job's own files are "a0a42." and a
  // kind letter, nothing else.
  for (const char* own : {"a0a42.d", "a0a42.x", "a0a42.c"}) EXPECT_TRUE(job.OwnsFile(own)) << own;
  for (const char* other : {"A0A42.D", "a0a43.d", "b0a42.d", "a0a42.dd", "a0a42", "a0a42d", "xa0a42.d"})
    EXPECT_FALSE(job.OwnsFile(other)) << other;
  EXPECT_FALSE(JobName("NPKgBlWAAFzb").OwnsFile("anpkg.d"));

  struct Case {
    const char* command_file;
    const char* number;
    const char* data;
    const char* description;
  } cases[] = {
      {"a0042.C", "0042", "a0042.D", "a0042.B"},
      {"A0042.c", "0042", "A0042.d", "A0042.b"},  // the kind letter's case decides
      {"x12ab.C", "12ab", "x12ab.D", "x12ab.B"},
      {"ab.C", "ab", "ab.C.D", "ab.C.B"},          // short: what there is
      {"a0042", "0042", "a0042.D", "a0042.B"},     // no kind letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_file);
    EXPECT_EQ(JobNumberOf(c.command_file), c.number);
    EXPECT_EQ(CompanionName(c.command_file, 'D'), c.data);
    EXPECT_EQ(CompanionName(c.command_file, 'B'), c.description);
  }
  EXPECT_EQ(TaylorJobOf("C.NPKgBlWAAFzb"), "NPKgBlWAAFzb");
}

TEST(SpoolFilePathTest, MapsSpoolNamesIntoTheirQueueDirectory) {
  SetConfig(&Config::SPOOL, "/srv/spool");
  struct Case {
    std::string name;
    std::string path;
  } cases[] = {
      {"D.foobarA0042", "/srv/spool/uucp/foobar/a0042.d"},
      {"D.abcdA0042", "/srv/spool/uucp/abcd/a0042.d"},
      {"D.xA0042", "/srv/spool/uucp/x/a0042.d"},
      {"X.FooBarC1234", "/srv/spool/uucp/foobar/c1234.x"},
      {"D.ferret.example.orgA0042", "/srv/spool/uucp/ferret./a0042.d"},
      // A system part is cut to 30 characters; the rest stays in the name.
      {"D.abcdefghijklmnopqrstuvwxyz0123456789A0042", "/srv/spool/uucp/abcdefg/456789a0042.d"},
      // Not spool names.
      {"", ""},
      {"D", ""},
      {"Dxfoobara0042", ""},
      {"/usr/spool/D.foobarA0042", ""},
      {"~/D.foobarA0042", ""},
      // Names that would lead out of the queue directory.
      {"D.../../../etcA0042", ""},
      {"D..A0042", ""},
      {"D.foo\\..\\A0042", ""},
      {"D.foo/A0042", ""},
      {"D.foo|A0042", ""},
      {"D.c:fooA0042", ""},
      {"D.foo/..A0042", ""},
      {"D.fo\x01oA0042", ""},
      {"D.foobarA0042\r", ""},
      {"\\.foobarA0042", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpoolFilePath(c.name), c.path);
  }
}

TEST(QueueFileNameTest, RefusesWhatCouldLeaveTheDirectory) {
  for (const char* good : {"a0042", "D.foobarA0042", "a.b.c", "x-y_z~", ".x"}) EXPECT_TRUE(IsQueueFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "a..b", "a/b", "a\\b", "c:x", "a*", "a?", "a\tb", "a\x7f"})
    EXPECT_FALSE(IsQueueFileName(bad)) << bad;
}

// The whole program, its output going into a pipe.

TEST(JoblistListingTest, ExactLinesIntoAPipe) {
  Site site;
  joblist_test::MakeListingSite(site);
  RunResult run = RunJoblist(site, {});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "escape sequence in plain output";
  EXPECT_EQ(joblist_test::SortJobLines(LinesAfterBanner(run.output)), joblist_test::ListingLines())
      << run.output;
}

TEST(JoblistListingTest, ALongQueueListsEveryJobWithItsOwnFiles) {
  // Long enough for the lookups to be shared out; among the jobs, some
  // without a data file, some whose description file has its name in
  // capitals, some without a description file.
  Site site;
  site.WriteSystems("owl Any HAYES 2400 ATDT5559876 ogin: marmot\n");
  std::vector<std::string> expected = {"", "owl:"};
  char line[128];
  for (int i = 0; i < 600; ++i) {
    char stem[8];
    std::snprintf(stem, sizeof stem, "a%04d", i);
    site.Queue("owl/" + std::string(stem) + ".c", "S D.owl\n");
    site.SetTime("spool/uucp/owl/" + std::string(stem) + ".c", 2024, 3, 7, 9, 8);
    int size = i % 7 == 0 ? 0 : 100 + i;
    if (size) site.QueueSized("owl/" + std::string(stem) + ".d", static_cast<size_t>(size));
    if (i % 13 == 0) {
      std::snprintf(line, sizeof line, "%04d  %15d  MAR 07 09:08 ", i, size);
    } else {
      std::string b = i % 11 == 0 ? "A" + std::string(stem + 1) + ".B" : std::string(stem) + ".b";
      site.Queue("marmot/" + b, "C rmail u" + std::to_string(i) + "\nR joe\n");
      site.SetTime("spool/uucp/marmot/" + b, 2024, 9, 20, 14, 5);
      std::snprintf(line, sizeof line, "%04d  joe%12d  SEP 20 14:05 rmail u%d", i, size, i);
    }
    expected.push_back(line);
  }
  RunResult run = RunJoblist(site, {});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(joblist_test::SortJobLines(LinesAfterBanner(run.output)), joblist_test::SortJobLines(expected));
}

// Any other command line than none, "?" and "-d jobnumber" is a usage
// error: the usage text, exit code 2, nothing listed and nothing deleted.
TEST(JoblistListingTest, ArgumentsOtherThanDeleteAreAUsageError) {
  Site site;
  joblist_test::MakeListingSite(site);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-?"}, {"0042"}, {"-x", "0042"}, {"??"}, {"?", "0042"}, {"-d", "0042", "0043"}}) {
    SCOPED_TRACE(args[0]);
    RunResult run = RunJoblist(site, args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(LinesAfterBanner(run.output), (std::vector<std::string>{"", "Usage: joblist [-d jobnumber]", ""}));
  }
  EXPECT_TRUE(site.Exists("spool/uucp/marmot/a0042.b"));
}

TEST(JoblistListingTest, QuestionMarkShowsOnlyTheUsage) {
  Site site;
  joblist_test::MakeListingSite(site);
  RunResult run = RunJoblist(site, {"?"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(LinesAfterBanner(run.output), (std::vector<std::string>{"", "Usage: joblist [-d jobnumber]", ""}));
}

TEST(JoblistListingTest, NoSystemsFile) {
  Site site;
  RunResult run = RunJoblist(site, {});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(LinesAfterBanner(run.output), (std::vector<std::string>{"Error: No L.sys file found."}));
}

TEST(JoblistListingTest, CommandFileNameCannotLeadOutOfTheQueue) {
  // "\" is a plain character in a Linux name; taken as a separator, this
  // command file would make the listing read uucp/zz.b as its description.
  Site site;
  site.WriteSystems("rat Any HAYES 2400 ATDT5550000\n");
  site.Queue("rat/..\\zz.c", "S D.rat\n");
  site.Queue("zz.b", "C secret\nR root\n");
  site.Queue("zz.d", "secret data");
  RunResult run = RunJoblist(site, {});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(LinesAfterBanner(run.output),
            (std::vector<std::string>{"", "rat:", ".\\zz" + std::string(16, ' ') + "0  ??? 00 00:00 "}));
}

// Deleting one job.

struct DeleteCase {
  const char* what;
  std::string description;                   // content of marmot/A0042.B
  std::vector<std::string> deleted;          // below spool/uucp
  std::vector<std::string> output;           // lines after the banner
};

// Every file that a deletion could reach, in and out of the queue.
void MakeDeleteSite(const Site& site) {
  site.WriteSystems("foobar Any HAYES 2400 ATDT5551234\n");
  for (const char* name : {"foobar/a0042.c", "foobar/a0042.d", "foobar/a0043.c", "foobar/a0043.d",
                           "abcd/a0042.c", "abcd/a0042.d", "a0042.c", "a0042.d", "marmot/a0043.b"})
    site.Queue(name, "x");
  for (const char* name : {"a0042.c", "a0042.d", "spool/a0042.c", "spool/a0042.d"}) site.WriteFile(name, "outside");
}

std::vector<std::string> Without(std::vector<std::string> all, const std::vector<std::string>& gone) {
  for (const std::string& g : gone) all.erase(std::remove(all.begin(), all.end(), g), all.end());
  return all;
}

const std::vector<std::string> kDeleting = {"", "Deleting Job 0042", ""};

std::vector<std::string> Lines(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(JoblistDeleteTest, DeletesDescriptionDataAndCommandFile) {
  const std::string kB = "spool/uucp/marmot/A0042.B";
  DeleteCase cases[] = {
      {"data file of a neighbour", "C rmail bob\nR joe\nF D.foobarA0042\n",
       {kB, "spool/uucp/foobar/a0042.d", "spool/uucp/foobar/a0042.c"}, kDeleting},
      {"system of 4 characters", "F D.abcdA0042\n",
       {kB, "spool/uucp/abcd/a0042.d", "spool/uucp/abcd/a0042.c"}, kDeleting},
      {"the last F line counts", "F D.abcdA0042\nF D.foobarA0042\nC x\n",
       {kB, "spool/uucp/foobar/a0042.d", "spool/uucp/foobar/a0042.c"}, kDeleting},
      {"no F line", "C rmail bob\nR joe\n", {kB}, kDeleting},
      // CR LF and a lone CR end a line as a LF does.
      {"CR LF line ends", "C rmail bob\r\nR joe\r\nF D.foobarA0042\r\n",
       {kB, "spool/uucp/foobar/a0042.d", "spool/uucp/foobar/a0042.c"}, kDeleting},
      {"CR line ends", "C rmail bob\rF D.foobarA0042\rR joe\r",
       {kB, "spool/uucp/foobar/a0042.d", "spool/uucp/foobar/a0042.c"}, kDeleting},
      // An F line whose name gives no file in the queue: the job cannot be
      // deleted whole, so nothing goes, not even the description file.
      {"an absolute name", "F /tmp/D.foobarA0042\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: /tmp/D.foobarA0042"})},
      {"a name from the home directory", "F ~/D.foobarA0042\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: ~/D.foobarA0042"})},
      {"an F line without a name", "C rmail bob\nF\n", {}, Lines(kDeleting, {"Error: Not a file of job 0042: "})},
      {"a later unsafe name replaces an earlier one", "F D.foobarA0042\nF D.../../../etcA0042\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.../../../etcA0042"})},
      // Names that would reach the site's folder, the spool folder or the
      // uucp folder.
      {"up to the site's folder", "F D.../../../etcA0042\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.../../../etcA0042"})},
      {"up to the spool folder", "F D.../A0042\n", {}, Lines(kDeleting, {"Error: Not a file of job 0042: D.../A0042"})},
      {"the uucp folder itself", "F D..A0042\n", {}, Lines(kDeleting, {"Error: Not a file of job 0042: D..A0042"})},
      {"backslashes", "F D.foobar\\..\\A0042\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.foobar\\..\\A0042"})},
      // A name that is not the job's own: one error line, nothing deleted.
      {"another job's data file", "F D.foobarA0043\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.foobarA0043"})},
      {"another job's description file", "F B.marmotA0043\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: B.marmotA0043"})},
      {"another stem letter", "F D.foobarB0042\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.foobarB0042"})},
      {"a longer stem", "F D.foobarA00421\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.foobarA00421"})},
      {"the local folder", "F D.marmotA0042\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.marmotA0042"})},
      {"a hostile last line after a good one", "F D.foobarA0042\nF D.foobarA0043\n", {},
       Lines(kDeleting, {"Error: Not a file of job 0042: D.foobarA0043"})},
      {"the job's own name in other letter case", "F d.FOOBARa0042\n",
       {kB, "spool/uucp/foobar/a0042.d", "spool/uucp/foobar/a0042.c"}, kDeleting},
      // No system part: nothing is deleted, not even the description file.
      {"no system part", "F D.A0042\n", {}, Lines(kDeleting, {"FAILEDno \"\" found in \"a0042\""})},
      {"no system part after a good name", "F D.foobarA0042\nF D.A0042\n", {},
       Lines(kDeleting, {"FAILEDno \"\" found in \"a0042\""})},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    MakeDeleteSite(site);
    site.Queue("marmot/A0042.B", c.description);
    std::vector<std::string> before = site.Files();
    // A deletion refused (its Error or FAILED line) ends with 1.
    bool refused = c.output.back().rfind("Error: ", 0) == 0 || c.output.back().rfind("FAILED", 0) == 0;
    for (const char* flag : {"-d", "-D"}) {
      RunResult run = RunJoblist(site, {flag, "0042"});
      EXPECT_EQ(run.exit_code, refused ? 1 : 0);
      EXPECT_EQ(LinesAfterBanner(run.output), c.output) << flag;
      EXPECT_EQ(site.Files(), Without(before, c.deleted)) << flag;
      for (const std::string& name : c.deleted) site.WriteFile(name, "x");
      site.Queue("marmot/A0042.B", c.description);
    }
  }
}

// Nothing reached through a symbolic link is deleted: not a neighbour's
// folder that is a link, nor the local folder, nor a data file that is one.
TEST(JoblistDeleteTest, LinksAreNotFollowed) {
  struct Case {
    const char* what;
    const char* link;    // below spool/uucp, made a link to the folder or file "elsewhere/..."
    const char* target;
    const char* shown;   // the path in the error line, below the site's folder
  } cases[] = {
      {"a neighbour's folder", "foobar", "elsewhere", "spool/uucp/foobar/a0042.d"},
      {"the local folder", "marmot", "elsewhere", "spool/uucp/marmot/A0042.B"},
      {"the data file", "foobar/a0042.d", "elsewhere/a0042.d", "spool/uucp/foobar/a0042.d"},
      {"the command file", "foobar/a0042.c", "elsewhere/a0042.c", "spool/uucp/foobar/a0042.c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    site.WriteSystems("foobar Any HAYES 2400 ATDT5551234\n");
    for (const char* name : {"a0042.d", "a0042.c", "A0042.B"}) site.WriteFile(std::string("elsewhere/") + name, "x");
    site.WriteFile("elsewhere/A0042.B", "F D.foobarA0042\n");
    site.Queue("marmot/A0042.B", "F D.foobarA0042\n");
    site.Queue("foobar/a0042.d", "x");
    site.Queue("foobar/a0042.c", "x");
    std::filesystem::remove_all(site / ("spool/uucp/" + std::string(c.link)));
    std::filesystem::create_symlink(site / c.target, site / ("spool/uucp/" + std::string(c.link)));
    std::vector<std::string> before = site.Files();
    RunResult run = RunJoblist(site, {"-d", "0042"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(LinesAfterBanner(run.output),
              Lines(kDeleting, {"Error: Not in queue: " + site.root() + "/" + c.shown}));
    EXPECT_EQ(site.Files(), before);
    EXPECT_TRUE(site.Exists("elsewhere/a0042.d"));
  }
}

TEST(JoblistDeleteTest, InvalidJobNumbersDeleteNothing) {
  Site site;
  MakeDeleteSite(site);
  site.Queue("marmot/A0042.B", "F D.foobarA0042\n");
  // Without the check, "/../../../x" would read spool/x.B through the
  // folder marmot/A and delete what it names.
  site.WriteFile("spool/uucp/marmot/A/keep", "x");
  site.WriteFile("spool/x.B", "F D.foobarA0042\n");
  site.WriteFile("spool/uucp/marmot/A../x.B", "F D.foobarA0042\n");
  std::vector<std::string> before = site.Files();
  struct Case {
    std::vector<std::string> args;
    const char* error;
    int status = 1;  // 2: no job number, a usage error
  } cases[] = {
      {{"-d"}, "Error: No job number given. Usage: joblist -d jobnumber", 2},
      {{"-d", ""}, "Error: No job number given. Usage: joblist -d jobnumber", 2},
      {{"-d", "../x"}, "Error: \"../x\" is not a job number (four letters or digits)"},
      {{"-d", "/../../../x"}, "Error: \"/../../../x\" is not a job number (four letters or digits)"},
      {{"-d", "ab"}, "Error: \"ab\" is not a job number (four letters or digits)"},
      {{"-d", "a/b1"}, "Error: \"a/b1\" is not a job number (four letters or digits)"},
      {{"-d", "0042x"}, "Error: \"0042x\" is not a job number (four letters or digits)"},
      {{"-D", "00.2"}, "Error: \"00.2\" is not a job number (four letters or digits)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunResult run = RunJoblist(site, c.args);
    EXPECT_EQ(run.exit_code, c.status);
    EXPECT_EQ(LinesAfterBanner(run.output), std::vector<std::string>{c.error});
    EXPECT_EQ(site.Files(), before);
  }
}

TEST(JoblistDeleteTest, AJobThatIsNotQueuedIsReported) {
  Site site;
  MakeDeleteSite(site);
  std::vector<std::string> before = site.Files();
  RunResult run = RunJoblist(site, {"-d", "9999"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(LinesAfterBanner(run.output),
            (std::vector<std::string>{"", "Deleting Job 9999", "", "Error: No job 9999 is queued for marmot"}));
  EXPECT_EQ(site.Files(), before);
}

TEST(JoblistDeleteTest, SysnameNamesTheDeletionsDirectoryAndLognameTheListings) {
  // "marmot.example.org" gives the directory "marmot.", "marmot" the
  // directory "marmot": the listing finds the description, -d does not.
  Site site("marmot.example.org", "marmot");
  site.WriteSystems("foobar Any HAYES 2400 ATDT5551234\n");
  site.QueueSized("foobar/a0042.c", 1);
  site.QueueSized("foobar/a0042.d", 100);
  site.Queue("marmot/a0042.b", "C rmail bob\nR joe\nF D.foobarA0042\n");
  site.SetTime("spool/uucp/marmot/a0042.b", 2024, 9, 20, 14, 5);
  std::vector<std::string> before = site.Files();

  RunResult list = RunJoblist(site, {});
  EXPECT_EQ(LinesAfterBanner(list.output),
            (std::vector<std::string>{"", "foobar:", "0042  joe         100  SEP 20 14:05 rmail bob"}));
  RunResult del = RunJoblist(site, {"-d", "0042"});
  EXPECT_EQ(del.exit_code, 1);
  EXPECT_EQ(LinesAfterBanner(del.output),
            Lines(kDeleting, {"Error: No job 0042 is queued for marmot.example.org"}));
  EXPECT_EQ(site.Files(), before);

  // The same job filed under "marmot." is deleted.
  site.Queue("marmot./A0042.B", "F D.foobarA0042\n");
  del = RunJoblist(site, {"-d", "0042"});
  EXPECT_EQ(del.exit_code, 0);
  EXPECT_EQ(site.Files(), Without(before, {"spool/uucp/foobar/a0042.c", "spool/uucp/foobar/a0042.d"}));
}

// Makes a file undeletable: with the immutable flag where this process may
// set it (as root, where permissions do not stop a delete), otherwise by
// taking the write permission from its folder, which also locks the
// folder's other files. Undone when the object goes.
class Undeletable {
 public:
  explicit Undeletable(const std::string& path) : path_(path) {
    int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
    if (!immutable_ && geteuid() != 0) {
      folder_ = std::filesystem::path(path).parent_path().string();
      chmod(folder_->c_str(), 0555);
    }
  }
  ~Undeletable() {
    if (immutable_) {
      int fd = open(path_.c_str(), O_RDONLY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
    if (folder_) chmod(folder_->c_str(), 0755);
  }
  bool works() const { return immutable_ || folder_.has_value(); }
  bool whole_folder() const { return folder_.has_value(); }

 private:
  std::string path_;
  bool immutable_ = false;
  std::optional<std::string> folder_;
};

TEST(JoblistDeleteTest, UndeletableFileStopsWithTheDosErrorBeforeAnythingGoes) {
  // Every file is checked before the first goes: a file that cannot go
  // stops the program with its run-time error, the whole job still queued.
  for (const char* locked : {"spool/uucp/marmot/A0042.B", "spool/uucp/foobar/a0042.d", "spool/uucp/foobar/a0042.c"}) {
    SCOPED_TRACE(locked);
    Site site;
    MakeDeleteSite(site);
    site.Queue("marmot/A0042.B", "F D.foobarA0042\n");
    std::vector<std::string> before = site.Files();
    RunResult run;
    {
      Undeletable lock(site / locked);
      if (!lock.works()) GTEST_SKIP() << "no way to make a file undeletable here";
      run = RunJoblist(site, {"-d", "0042"});
    }
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_NE(run.output.find("Runtime error 5: access denied (" + site / locked + ")"), std::string::npos)
        << run.output;
    EXPECT_EQ(site.Files(), before);
  }
}

// Run by a user who may write some of the job's folders but not all: the
// first file that could not go gives its error before anything is deleted.
TEST(JoblistDeleteTest, AFolderThisUserMayNotWriteDeletesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run joblist as nobody";
  for (const char* locked : {"marmot", "foobar"}) {
    SCOPED_TRACE(locked);
    Site site;
    site.OpenToAll();
    MakeDeleteSite(site);
    site.Queue("marmot/A0042.B", "C rmail bob\nR joe\nF D.foobarA0042\n");
    // Root's folders stay 755: the locked one is not opened to nobody.
    for (const char* folder : {"marmot", "foobar"})
      if (std::string(folder) != locked) chmod((site / ("spool/uucp/" + std::string(folder))).c_str(), 0777);
    std::vector<std::string> before = site.Files();
    testsupport::RunOptions options;
    options.args = {"-d", "0042"};
    options.env = {"DRELLO=" + site.root()};
    options.cwd = site.root();
    options.unprivileged = true;
    RunResult run = testsupport::RunProgram(testsupport::ProgramPath("joblist"), options);
    std::string first = std::string(locked) == "marmot" ? "spool/uucp/marmot/A0042.B" : "spool/uucp/foobar/a0042.d";
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_NE(run.output.find("Runtime error 5: access denied (" + site / first + ")"), std::string::npos)
        << run.output;
    EXPECT_EQ(site.Files(), before);
  }
}

}  // namespace

}  // namespace queue
