// The shared helpers themselves: a program run gets what it is given and
// gives back everything it writes; a scratch folder goes away whatever a
// test did to it.
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::RunOptions;
using testsupport::RunProgram;
using testsupport::RunResult;
using testsupport::TempDir;

// Arguments the caller put in options.args end up after the script: {"one two"} becomes -c,
// script, sh, "one two", so "sh" is $0 and "one two" is $1. The options come by value, so the
// insertion leaves the caller's copy as it was.
RunResult Shell(const std::string& script, RunOptions options = {}) {
  options.args.insert(options.args.begin(), {"-c", script, "sh"});
  return RunProgram("/bin/sh", options);
}

TEST(RunProgram, GivesInputArgumentsEnvironmentAndFolder) {
  TempDir dir;
  // Both are set in this process before the run: TS_GONE must be taken out by the unset list,
  // while TS_KEPT, named in neither list, must be inherited.
  testsupport::ScopedEnv gone("TS_GONE", "here");
  testsupport::ScopedEnv kept("TS_KEPT", "kept");
  RunOptions options;
  options.args = {"one two"};
  options.env = {"TS_SET=x", "TS_EMPTY="};
  options.unset = {"TS_GONE"};
  options.cwd = dir.path();
  options.input = "typed\n";
  RunResult run = Shell("cat; echo \"$1\"; echo \"$TS_SET ${TS_EMPTY-unset} ${TS_GONE-unset} $TS_KEPT\"; pwd; exit 3",
                        options);
  // ${NAME-unset} without a colon falls back only for a variable that is not set, so TS_EMPTY
  // prints as nothing and leaves two spaces between "x" and "unset".
  EXPECT_EQ(run.output, "typed\none two\nx  unset kept\n" + dir.path() + "\n");
  EXPECT_EQ(run.exit_code, 3);
}

TEST(RunProgram, ClearedEnvironmentHoldsOnlyWhatIsGiven) {
  RunOptions options;
  options.clear_env = true;
  options.env = {"A=1", "B="};
  // Run without Shell, since a shell may add variables of its own, such as PWD, and the exact
  // comparison would fail.
  RunResult run = RunProgram("/usr/bin/env", options);
  EXPECT_EQ(run.output, "A=1\nB=\n");
  EXPECT_EQ(run.exit_code, 0);
}

TEST(RunProgram, StandardErrorJoinsTheOutputUnlessDiscarded) {
  EXPECT_EQ(Shell("echo out; echo err >&2").output, "out\nerr\n");
  RunOptions options;
  options.discard_stderr = true;
  EXPECT_EQ(Shell("echo out; echo err >&2", options).output, "out\n");
}

TEST(RunProgram, InputLargerThanAPipeWhileTheOutputFlows) {
  RunOptions options;
  // 1 << 20 is 1048576 bytes. cat writes while it reads, so a runner that sent all the input
  // before reading any output would deadlock once both pipes were full.
  options.input = std::string(1 << 20, 'x');
  RunResult run = RunProgram("/bin/cat", options);
  EXPECT_EQ(run.output, options.input);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(RunProgram, ProgramThatStopsReadingEndsTheInput) {
  RunOptions options;
  options.input = std::string(1 << 20, 'x');
  // The shell exits with most of the megabyte unread. The broken pipe must neither end the test
  // process nor lose the output and exit code.
  RunResult run = Shell("head -c 3; exit 4", options);
  EXPECT_EQ(run.output, "xxx");
  EXPECT_EQ(run.exit_code, 4);
}

TEST(RunProgram, EndBySignalAndMissingProgram) {
  // $$ is the shell's own process id, so the signal ends the program itself: 128 + 15 = 143.
  EXPECT_EQ(Shell("kill -TERM $$").exit_code, 128 + SIGTERM);
  TempDir dir;
  EXPECT_EQ(RunProgram(dir / "none").exit_code, 127);
}

TEST(RunProgram, UnprivilegedRunIsNobodyUnderRoot) {
  RunOptions options;
  options.unprivileged = true;
  uid_t expected = geteuid() == 0 ? testsupport::kNobody : geteuid();
  EXPECT_EQ(Shell("id -u", options).output, std::to_string(expected) + "\n");
}

TEST(RunUnprivileged, GivesTheBodysCodeFromAnotherUser) {
  uid_t expected = geteuid() == 0 ? testsupport::kNobody : geteuid();
  // Real and effective ids must both have changed. 7 can't be mistaken for the body's own failure
  // code 1 or for RunUnprivileged's -1 and -2.
  EXPECT_EQ(testsupport::RunUnprivileged([&] { return geteuid() == expected && getuid() == expected ? 7 : 1; }), 7);
}

TEST(TempDir, ShortPathRemovedWithFoldersMadeUnreadable) {
  std::string path;
  {
    TempDir dir;
    path = dir.path();
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(path.rfind("/tmp/ts.", 0), 0u) << path;
    EXPECT_EQ(path.size(), std::string("/tmp/ts.XXXXXX").size()) << path;
    dir.WriteFile("a/b/c.txt", "text");
    EXPECT_EQ(dir.ReadFile("a/b/c.txt"), "text");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"a/b/c.txt"});
    // The inner folder goes first: once "a" has mode 0, an ordinary user can no longer reach "a/b"
    // to change it.
    chmod((dir / "a/b").c_str(), 0);
    chmod((dir / "a").c_str(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SampleSite, LaidOutWithItsConfiguration) {
  TempDir dir;
  testsupport::MakeSampleSite(dir.path());
  EXPECT_NE(dir.ReadFile("drello.cfg").find(dir.path()), std::string::npos);
  EXPECT_TRUE(dir.Exists("lib/uucp/L.sys"));
}

// A test whose code ends its process half-way fails, naming itself and the
// way out; a death test's child still ends as the test expects, in either
// style of death test.
TEST(TestMain, ProcessEndedHalfWayFailsTheTest) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"--gtest_filter=Probe.Finishes"}, 0, "[  PASSED  ] 1 test"},
      {{"--gtest_filter=Probe.HaltsHalfWay"}, 1, "Halt(0) ended the test process in the middle of Probe.HaltsHalfWay"},
      {{"--gtest_filter=Probe.ExitsHalfWay"}, 1, "exit(0) ended the test process in the middle of Probe.ExitsHalfWay"},
      {{"--gtest_filter=Probe.DeathTestHalts"}, 0, "[  PASSED  ] 1 test"},
      {{"--gtest_filter=Probe.DeathTestHalts", "--gtest_death_test_style=threadsafe"}, 0, "[  PASSED  ] 1 test"},
  };
  for (const Case& c : cases) {
    // The last argument tells the cases apart, even the two that share the DeathTestHalts filter.
    SCOPED_TRACE(c.args.back());
    RunOptions options;
    options.args = c.args;
    RunResult r = RunProgram(testsupport::DriverDir() + "/early_end_probe", options);
    EXPECT_EQ(r.exit_code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
