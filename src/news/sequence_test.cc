#include "news/sequence.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "fakes/platform_fakes.h"
#include "news/article_path.h"
#include "news/news_log.h"
#include "platform/clock.h"
#include "support/config_values.h"
#include "support/news_site.h"

namespace news {

using common::Config;

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

TEST(NextSequence, HandsOutTheNumberAndLeavesTheNext) {
  struct Case {
    const char* content;  // nullptr: no sequence file
    const char* result;
    const char* left;
    bool corrupt;
  } cases[] = {
      {nullptr, "0001", "0002\n", false},
      {"0002\r\n", "0002", "0003\n", false},
      {"12\r\n", "12", "0013\n", false},
      {"0041", "0041", "0042\n", false},
      {" 42\n", "42", "0043\n", false},
      // The whole number counts, not its first four characters.
      {"00012\r\n", "00012", "0013\n", false},
      {"9999\r\n", "9999", "10000\n", false},
      {"10000\r\n", "10000", "10001\n", false},
      {"65535\r\n", "65535", "65536\n", false},
      {"123\r\nrest of the file\r\n", "123", "0124\n", false},
      // 64 bits: the 32-bit maximum counts on instead of starting again.
      {"4294967295\r\n", "4294967295", "4294967296\n", false},
      {"4294967296\r\n", "4294967296", "4294967297\n", false},
      {"18446744073709551614\r\n", "18446744073709551614", "18446744073709551615\n", false},
      // A corrupt file starts again from the clock's seconds since 1970
      // (1800000000 here), never from 0001, whose Message-IDs exist already.
      {"abc\r\n", "1800000000", "1800000001\n", true},
      {"", "1800000000", "1800000001\n", true},
      {"-5\r\n", "1800000000", "1800000001\n", true},
      {"18446744073709551616\r\n", "1800000000", "1800000001\n", true},
  };
  fakes::SetClock(1800000000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(none)");
    Site site;
    CapturedScreen console;
    if (c.content) site.WriteFile("lib/news/seq", c.content);
    EXPECT_EQ(NextSequence(), c.result);
    EXPECT_EQ(site.ReadFile("lib/news/seq"), c.left);
    EXPECT_EQ(console.Text(), c.corrupt ? "Error: Sequence file corruption. Re-creating.\n" : "");
    EXPECT_EQ(site.Names("lib/news"), (std::vector<std::string>{"headers", "seq", "seq.lock"}));
  }
  fakes::SetClock(-1);
}

TEST(NextSequence, SuccessiveCallsCountOn) {
  Site site;
  CapturedScreen console;
  site.WriteFile("lib/news/seq", "9998\r\n");
  EXPECT_EQ(NextSequence(), "9998");
  EXPECT_EQ(NextSequence(), "9999");
  EXPECT_EQ(NextSequence(), "10000");
  EXPECT_EQ(NextSequence(), "10001");
  EXPECT_EQ(site.ReadFile("lib/news/seq"), "10002\n");
}

// A sequence file that cannot be rewritten ends the program (code 1) and
// the number in it is not lost: the next run hands it out again.
TEST(NextSequenceDeathTest, FailedRewriteEndsAndKeepsTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Site site;
  site.WriteFile("lib/news/seq", "0005\r\n");
  site.WriteFile("lib/news/seq.lock", "");
  site.OpenToAll();
  chmod((site / "lib/news").c_str(), 0555);
  EXPECT_EXIT(
      {
        CapturedScreen console;
        testsupport::UnprivilegedScope unprivileged;
        NextSequence();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(site.ReadFile("lib/news/seq"), "0005\r\n");
}

// The 64-bit maximum has no next number: the program ends with a message,
// the file unchanged, rather than handing out a number again.
TEST(NextSequenceProgram, MaximumIsNotRaised) {
  Site site;
  site.WriteFile("lib/news/active", "");
  site.WriteFile("lib/news/seq", "18446744073709551615\r\n");
  testsupport::RunResult run = news_test::RunProgram(site, "news_demo", {"seq"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "Error: Sequence number 18446744073709551615 cannot be raised.\n");
  EXPECT_EQ(site.ReadFile("lib/news/seq"), "18446744073709551615\r\n");
}

TEST(NextSequenceProgram, RewriteFailureIsShown) {
  Site site;
  site.WriteFile("lib/news/active", "");
  site.WriteFile("lib/news/seq", "0005\r\n");
  site.WriteFile("lib/news/seq.lock", "");
  site.OpenToAll();
  chmod((site / "lib/news").c_str(), 0555);
  chmod((site / "spool/news").c_str(), 0777);  // the news log
  testsupport::RunOptions options;
  options.args = {"seq"};
  options.env = {"DRELLO=" + site.root()};
  options.cwd = site.root();
  options.unprivileged = true;
  testsupport::RunResult run = testsupport::RunProgram(testsupport::ProgramPath("news_demo"), options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "Error: Access Denied: Rewriting " + site.root() + "/lib/news/seq\n");
  EXPECT_EQ(site.ReadFile("lib/news/seq"), "0005\r\n");
}

// A lock that cannot be taken hands out no number: two postings could
// otherwise take the same one (and send out the same Message-ID). The lock
// file is refused as a folder, a FIFO (which would hang the program) or a
// link, and a lock file of another user that this one may not read stops it
// too.
TEST(NextSequenceProgram, NoNumberWithoutTheLock) {
  struct Case {
    const char* what;
    std::function<void(Site&)> spoil;
    bool as_nobody;
  } cases[] = {
      {"a folder", [](Site& s) { s.MakeDir("lib/news/seq.lock"); }, false},
      {"a FIFO", [](Site& s) { mkfifo((s / "lib/news/seq.lock").c_str(), 0666); }, false},
      {"a link", [](Site& s) {
         s.WriteFile("other", "");
         symlink((s / "other").c_str(), (s / "lib/news/seq.lock").c_str());
       }, false},
      {"another user's, private", [](Site& s) {
         s.WriteFile("lib/news/seq.lock", "");
         s.OpenToAll();
         chmod((s / "spool/news").c_str(), 0777);  // the news log
         chmod((s / "lib/news/seq.lock").c_str(), 0600);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && geteuid() != 0) continue;  // needs a second user
    Site site;
    site.WriteFile("lib/news/active", "");
    site.WriteFile("lib/news/seq", "0005\n");
    c.spoil(site);
    testsupport::RunOptions options;
    options.args = {"seq"};
    options.env = {"DRELLO=" + site.root()};
    options.cwd = site.root();
    options.unprivileged = c.as_nobody;
    testsupport::RunResult run = testsupport::RunProgram(testsupport::ProgramPath("news_demo"), options);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(run.output, "Error: Access Denied: Opening " + site.root() + "/lib/news/seq.lock\n");
    EXPECT_EQ(site.ReadFile("lib/news/seq"), "0005\n");
  }
}

// The first user to take the lock makes the lock file; with a private umask
// it must still be readable, so lockable, by every other user of the site.
TEST(NextSequenceProgram, ALockFileMadeUnderAPrivateUmaskServesEveryUser) {
  Site site;
  site.WriteFile("lib/news/active", "");
  site.WriteFile("lib/news/seq", "0005\n");
  chmod((site / "lib/news/seq").c_str(), 0664);
  site.OpenToAll();
  testsupport::RunOptions options;
  options.args = {"-c", "umask 077; exec \"$0\" seq", testsupport::ProgramPath("news_demo")};
  options.env = {"DRELLO=" + site.root()};
  options.cwd = site.root();
  testsupport::RunResult first = testsupport::RunProgram("/bin/sh", options);
  EXPECT_EQ(first.exit_code, 0) << first.output;
  struct stat st;
  ASSERT_EQ(stat((site / "lib/news/seq.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  if (geteuid() == 0) {
    options.unprivileged = true;
    for (const char* d : {"lib/news", "spool/news"}) chmod((site / d).c_str(), 0777);
    for (const std::string& f : site.Files()) chmod((site / f).c_str(), 0666);
    chmod((site / "lib/news/seq.lock").c_str(), 0644);  // as made: readable is enough
    testsupport::RunResult other = testsupport::RunProgram("/bin/sh", options);
    EXPECT_EQ(other.exit_code, 0) << other.output;
    EXPECT_EQ(other.output, "seq: 0006\n");
  }
}

TEST(EnsureNewsLog, CreatesOnlyAMissingLog) {
  Site site;
  CapturedScreen console;
  EnsureNewsLog();
  EXPECT_TRUE(site.Exists("spool/news/logfile"));
  EXPECT_EQ(site.ReadFile("spool/news/logfile"), "");
  site.WriteFile("spool/news/logfile", "kept\r\n");
  EnsureNewsLog();
  EXPECT_EQ(site.ReadFile("spool/news/logfile"), "kept\r\n");
  EXPECT_EQ(console.Text(), "");
}

// A log that may be written but not read is left as it is.
TEST(EnsureNewsLog, WriteOnlyLogIsKept) {
  Site site;
  for (const char* dir : {"", "spool", "spool/news"}) chmod((site / dir).c_str(), 0777);
  site.WriteFile("spool/news/logfile", "kept\r\n");
  chmod((site / "spool/news/logfile").c_str(), 0222);
  int code = testsupport::RunUnprivileged([] {
    CapturedScreen console;
    EnsureNewsLog();
    return console.Text().empty() ? 0 : 5;
  });
  if (code == -1) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(site.ReadFile("spool/news/logfile"), "kept\r\n");
}

TEST(EnsureNewsLogProgram, MissingSpoolFolderEndsTheProgram) {
  Site site;
  site.WriteFile("lib/news/active", "a;w;1;2;3\n");
  std::filesystem::remove_all(site / "spool/news");
  testsupport::RunResult run = news_test::RunProgram(site, "news_demo", {"load"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "Error: Path Not Found: Rewriting " + site.root() + "/spool/news/logfile\n");
}

TEST(ArticlePath, OnlyTheGroupsDotsBecomeFolders) {
  const std::string deep = "/" + std::string(120, 'd') + "/news";
  struct Case {
    std::string news;
    const char* group;
    uint32_t number;
    std::string path;
  } cases[] = {
      {"/var/spool/news", "comp.sys.ibm", 17, "/var/spool/news/comp/sys/ibm/17"},
      {"/var/spool/news", "junk", 70000, "/var/spool/news/junk/70000"},
      {"/var/spool/news", "junk", 4294967295u, "/var/spool/news/junk/4294967295"},
      // A NEWS value with dots in it stays as it is.
      {"/srv/news.d", "misc.test", 1, "/srv/news.d/misc/test/1"},
      {"/home/jim.doe/news", "misc", 2, "/home/jim.doe/news/misc/2"},
      // Nothing is cut: a deep NEWS folder and a name of the full 60 characters.
      {deep, "a12345678.b12345678.c12345678.d12345678.e12345678.f123456789", 5,
       deep + "/a12345678/b12345678/c12345678/d12345678/e12345678/f123456789/5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SetConfig(&Config::NEWS, c.news);
    std::string line = std::string(c.group) + ";world;0;0;0";
    GroupEntry group;
    ASSERT_EQ(ReadGroupLine(line, &group), 0);
    EXPECT_EQ(ArticlePath(group, c.number), c.path);
    EXPECT_EQ(GroupFolderPath(c.group) + "/" + std::to_string(c.number), c.path);
  }
  EXPECT_EQ(GroupFolder("comp.sys.ibm"), "comp|sys|ibm");
  EXPECT_EQ(GroupFolder("junk"), "junk");
}

}  // namespace

}  // namespace news
