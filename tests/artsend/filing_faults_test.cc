// Filing on the sample site when things go wrong: a filing killed at any
// moment, a file size limit (a full disk) while a copy is written or a batch
// line appended. No number ever holds part of an article, no batch file ever
// holds part of a line, and what was not done ends with status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

// The sample site with its news tree made by grpdirs. ferret takes comp and
// misc, gnu comp.sys.ibm.
class SampleSite : public TempDir {
 public:
  SampleSite() {
    testsupport::MakeSampleSite(site());
    RunResult run = Run("grpdirs", {});
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }
  std::string site() const { return path() + "/site"; }
  std::string At(const std::string& name) const { return site() + "/" + name; }
  std::string Read(const std::string& name) const { return ReadFile("site/" + name); }

  RunOptions Options(const std::vector<std::string>& args) const {
    RunOptions options;
    options.args = args;
    options.env = {"DRELLO=" + site()};
    options.cwd = site();
    return options;
  }
  RunResult Run(const std::string& program, const std::vector<std::string>& args) const {
    return testsupport::RunProgram(testsupport::ProgramPath(program), Options(args));
  }
  // Files the prepared article posttemp; limit: the largest file it may write.
  RunResult File(long limit = 0) const {
    RunOptions options = Options({"file", At("spool/uucp/tmp/posttemp")});
    options.max_file_size = limit;
    return testsupport::RunProgram(testsupport::ProgramPath("artsend_file"), options);
  }
  // The names in a group's folder.
  std::vector<std::string> InFolder(const std::string& folder) const { return Names("site/" + folder); }
};

std::string Article(size_t body_bytes) {
  std::string text =
      "Path: marmots!joe\nFrom: joe@marmots (Joe Sample)\nNewsgroups: comp.sys.ibm,misc.test\n"
      "Subject: A large article\nMessage-ID: <9002@marmots.example.org>\n\n";
  std::string line(99, 'x');
  line += '\n';
  while (body_bytes >= line.size()) {
    text += line;
    body_bytes -= line.size();
  }
  return text;
}

// A copy that cannot be written whole (the file size limit, as a full disk)
// is given no number: the folder keeps no part of it, the group is not
// raised, nothing is queued, the temporary article stays and the run ends
// with 1.
TEST(FilingFaults, ACopyThatCannotBeWrittenWholeGetsNoNumber) {
  SampleSite s;
  s.WriteFile("site/spool/uucp/tmp/posttemp", Article(4 << 20));
  std::string active = s.Read("lib/news/active");
  RunResult run = s.File(1 << 20);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output.rfind("Error: Disk Full: Closing " + s.At("news/comp/sys/ibm/"), 0), 0u) << run.output;
  EXPECT_EQ(s.InFolder("news/comp/sys/ibm"), std::vector<std::string>{});
  EXPECT_EQ(s.InFolder("news/misc/test"), std::vector<std::string>{});
  EXPECT_EQ(s.Read("lib/news/active"), active);
  EXPECT_FALSE(s.Exists("site/spool/batch/ferret"));
  EXPECT_TRUE(s.Exists("site/spool/uucp/tmp/posttemp"));
}

// A batch line that does not fit (the file size limit, as a full disk) is
// not added in part: that batch file stays exactly as it was, the other
// neighbour still gets its line, the article stays filed and the run ends
// with 1. A later posting's line is a whole line of its own.
TEST(FilingFaults, ABatchLineGoesWholeOrNotAtAll) {
  SampleSite s;
  s.WriteFile("site/spool/uucp/tmp/posttemp", Article(100));
  std::string earlier;
  while (earlier.size() < 1000) earlier += s.At("news/comp/sys/ibm/1") + "\n";
  s.WriteFile("site/spool/batch/ferret", earlier);
  RunResult run = s.File(static_cast<long>(earlier.size()) + 10);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output, "Error: Disk Full: Appending " + s.At("spool/batch/ferret") + "\n" +
                            "Posted: misc.test #1\n");
  EXPECT_EQ(s.Read("spool/batch/ferret"), earlier);
  EXPECT_EQ(s.Read("spool/batch/gnu"), s.At("news/comp/sys/ibm/18") + "\n");
  EXPECT_TRUE(s.Exists("site/news/comp/sys/ibm/18"));
  EXPECT_TRUE(s.Exists("site/news/misc/test/1"));

  s.WriteFile("site/spool/uucp/tmp/posttemp", Article(100));
  run = s.File();
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(s.Read("spool/batch/ferret"), earlier + s.At("news/comp/sys/ibm/19") + "\n");
}

// A batch file's lock held by a long send: the poster waits for it, but a
// termination signal ends the wait (and the program) at once instead of
// when the lock frees; what was filed stays filed and saved.
TEST(FilingFaults, ASignalEndsTheWaitForABatchLock) {
  SampleSite s;
  s.WriteFile("site/spool/uucp/tmp/posttemp", Article(100));
  s.WriteFile("site/spool/batch/ferret.lock", "");
  int held = open(s.At("spool/batch/ferret.lock").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::string driver = testsupport::ProgramPath("artsend_file");
  std::string temp = s.At("spool/uucp/tmp/posttemp");
  std::string drello = "DRELLO=" + s.site();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(s.site().c_str()) != 0) _exit(125);
    char* envp[] = {drello.data(), nullptr};
    execle(driver.c_str(), driver.c_str(), "file", temp.c_str(), nullptr, envp);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Waiting for the lock once the copy in comp.sys.ibm is stored.
  for (int i = 0; i < 500 && !s.Exists("site/news/comp/sys/ibm/18"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 1000 && ended == 0; ++i) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  bool ended_while_locked = ended == pid;
  close(held);  // lets a program that still waits go on
  if (!ended_while_locked) waitpid(pid, &status, 0);
  EXPECT_TRUE(ended_while_locked) << "the signal waited for the lock";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
  EXPECT_TRUE(s.Exists("site/news/comp/sys/ibm/18"));
  EXPECT_NE(s.Read("lib/news/active").find("comp.sys.ibm;world;30;1;18\n"), std::string::npos);
}

// Thirty filings of a 50 MB cross-post, each killed at a random moment: no
// number of either group ever holds anything but the whole article.
TEST(FilingFaults, AKilledFilingLeavesNoPartialArticle) {
  SampleSite s;
  const std::string article = Article(50 << 20);
  s.WriteFile("site/spool/uucp/tmp/posttemp", article);
  // One filing to its end: what every stored copy must be, and how long it
  // takes, so the kills fall within a filing.
  auto started = std::chrono::steady_clock::now();
  RunResult whole = s.File();
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(whole.exit_code, 0) << whole.output;
  const std::string stored = s.Read("news/comp/sys/ibm/18");
  ASSERT_GT(stored.size(), article.size());
  long span_us = std::max<long>(1000, std::chrono::duration_cast<std::chrono::microseconds>(took).count());

  std::mt19937 random(24);
  std::string driver = testsupport::ProgramPath("artsend_file");
  std::string temp = s.At("spool/uucp/tmp/posttemp");
  std::string drello = "DRELLO=" + s.site();
  int whole_copies = 0;
  for (int kill_number = 0; kill_number < 30; ++kill_number) {
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(s.site().c_str()) != 0) _exit(125);
      char* envp[] = {drello.data(), nullptr};
      execle(driver.c_str(), driver.c_str(), "file", temp.c_str(), nullptr, envp);
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % span_us));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Every numbered file is the whole article; what the run left is then
    // cleared away, so thirty runs do not fill the disk.
    for (const char* folder : {"news/comp/sys/ibm", "news/misc/test"}) {
      for (const std::string& name : s.InFolder(folder)) {
        std::string path = s.At(folder) + "/" + name;
        if (name[0] != '.') {  // a dot: a copy not yet numbered when the run was killed
          SCOPED_TRACE("kill " + std::to_string(kill_number) + ": " + folder + "/" + name);
          EXPECT_EQ(fs::file_size(path), stored.size());
          ++whole_copies;
        }
        fs::remove(path);
      }
    }
  }
  // How many kills came after a copy was complete, for the test report.
  RecordProperty("whole_copies", whole_copies);
  EXPECT_TRUE(s.Exists("site/spool/uucp/tmp/posttemp"));
}

}  // namespace
