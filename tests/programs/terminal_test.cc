// The programs as citizens of a Linux terminal: they leave the terminal's
// modes alone unless they wait for keys, work in the background and in
// pipes, keep their output on a tall terminal, and end on every signal, a
// closed pipe or closed input through their exit steps with the terminal
// put back. Where the fault only shows with a job-control shell, the test
// drives bash on the pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "termtest.h"

namespace {

using termtest::Terminal;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::MakeSampleSite(site_); }
  std::vector<std::string> Env() const { return {"DRELLO=" + site_, "NO_COLOR="}; }
  static std::string Program(const std::string& name) { return testsupport::ProgramPath(name); }

  // Starts an interactive bash (job control on) in the site's folder.
  void StartShell(Terminal* t) {
    std::vector<std::string> env = Env();
    env.push_back("PS1=shell> ");
    env.push_back("HISTFILE=/dev/null");
    ASSERT_TRUE(t->Start({"/bin/bash", "--norc", "--noprofile", "-i"}, env, site_));
    ASSERT_TRUE(t->WaitForText("shell>"));
  }
  // Types a command line into the shell and waits until it has run: the
  // shell then writes "done" and the command's number (typed in a form its
  // echo cannot match).
  bool Run(Terminal* t, const std::string& command, int timeout_ms = 10000) {
    std::string n = std::to_string(++commands_);
    t->Type(command + "; echo do\"\"ne" + n + ".\n");
    return t->WaitForText("\ndone" + n + ".", timeout_ms);
  }
  int commands_ = 0;

  // So many groups that grpdirs's output fills a pipe.
  void WriteManyGroups() const {
    std::ofstream active(site_ + "/lib/news/active");
    for (int i = 0; i < 3000; ++i) active << "group" << i << ";world;30;1;1\n";
  }

  testsupport::TempDir dir_;
  std::string site_ = dir_.path();
};

// The lines of the terminal that hold text.
int RowWith(const Terminal& t, const std::string& text) {
  for (int r = 0; r < t.rows(); ++r)
    if (t.Row(r).find(text) != std::string::npos) return r;
  return -1;
}

TEST_F(TerminalTest, AProgramInTheBackgroundIsNotStoppedAndLeavesTheModes) {
  Terminal t;
  StartShell(&t);
  ASSERT_TRUE(Run(&t, "stty -g > before; " + Program("spoolsum") + " > out 2>&1 & sleep 1; jobs"));
  EXPECT_EQ(t.Screen().find("Stopped"), std::string::npos) << t.Screen();
  ASSERT_TRUE(Run(&t, "wait; stty -g | cmp - before && echo same modes; grep -c ferret out"));
  EXPECT_NE(t.Screen().find("same modes\n1\n"), std::string::npos) << t.Screen();
}

TEST_F(TerminalTest, AProgramWritingIntoAPipeLeavesTheModes) {
  // Thousands of groups fill the pipe, so grpdirs is still writing while
  // the reader looks at the modes.
  WriteManyGroups();
  Terminal t;
  StartShell(&t);
  ASSERT_TRUE(Run(&t, Program("grpdirs") +
                          " | { sleep 0.5; stty -a < /dev/tty | grep -ow -- '-\\?icanon'; cat > /dev/null; }"));
  EXPECT_EQ(t.Screen().find("-icanon"), std::string::npos) << t.Screen();
  EXPECT_NE(t.Screen().find("\nicanon\n"), std::string::npos) << t.Screen();
}

TEST_F(TerminalTest, CtrlZStopsAProgramWaitingForItsPipeReader) {
  WriteManyGroups();
  Terminal t;
  StartShell(&t);
  t.Type(Program("grpdirs") + " | { sleep 600; cat > /dev/null; }\n");
  t.WaitForText("\x01", 1000);  // grpdirs fills the pipe and waits
  t.Type("\x1a");
  ASSERT_TRUE(t.WaitForText("Stopped")) << t.Screen();
  ASSERT_TRUE(Run(&t, "kill -9 %1"));
}

TEST_F(TerminalTest, ATallTerminalKeepsTheMessageAboveWhatFollows) {
  Terminal t(60, 200);
  testsupport::TempDir empty;  // no drello.cfg anywhere
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", Program("spoolsum") + "; echo next-line"},
                      {"DRELLO=", "PATH=/usr/bin:/bin"}, empty.path()));
  ASSERT_TRUE(t.WaitExit());
  int message = RowWith(t, "No \"drello.cfg\" file could be found");
  int last = RowWith(t, "Create an \"DRELLO\" environment variable");
  int next = RowWith(t, "next-line");
  ASSERT_GE(message, 0) << t.Screen();
  EXPECT_GT(next, last) << t.Screen();
  EXPECT_EQ(t.RawOutput().find("\x1b[1;25r"), std::string::npos) << "no scroll region without a window";
}

TEST_F(TerminalTest, QuitAndHangUpWhileAKeyIsAwaitedEndThroughTheExitSteps) {
  struct Case {
    const char* what;
    int code;
  } cases[] = {{"Ctrl-\\", 128 + SIGQUIT}, {"hang-up", 128 + SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal t;
    ASSERT_TRUE(t.Start({Program("keywait")}, Env(), site_));
    ASSERT_TRUE(t.WaitForText("Name:"));
    t.Type("ab");
    ASSERT_TRUE(t.WaitForText("Name: ab"));
    if (c.code == 128 + SIGQUIT) {
      t.Type("\x1c");
      ASSERT_TRUE(t.WaitExit());
      EXPECT_TRUE(t.TerminalInNormalMode());
      EXPECT_TRUE(t.CursorVisible());
      const std::string& raw = t.RawOutput();
      EXPECT_GT(raw.rfind("\x1b[0m"), raw.rfind("\x1b[0;")) << "colours are reset on the way out";
    } else {
      t.HangUp();
      ASSERT_TRUE(t.WaitExit());
    }
    EXPECT_EQ(t.exit_code(), c.code);
  }
}

// Runs a program from the site with standard output into a pipe whose
// reader has gone, or with standard input closed; standard error is read.
testsupport::RunResult RunWithClosedStream(const std::string& program, const std::string& site,
                                           int closed_fd) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    alarm(20);  // a program that hangs ends with 142
    setenv("DRELLO", site.c_str(), 1);
    if (chdir(site.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(closed_fd == 1 ? out[1] : null, 1);
    dup2(err[1], 2);
    close(out[0]);  // so the pipe has no reader at all
    if (closed_fd == 0) close(0);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[0]);  // the reader goes before the program writes
  close(out[1]);
  close(err[1]);
  testsupport::RunResult r;
  char buf[512];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return r;
}

TEST_F(TerminalTest, AClosedOutputPipeEndsQuietlyWith141) {
  for (const char* program : {"grpdirs", "spoolsum", "joblist"}) {
    testsupport::RunResult r = RunWithClosedStream(Program(program), site_, 1);
    EXPECT_EQ(r.exit_code, 141) << program;
    EXPECT_EQ(r.output, "") << program;
  }
}

TEST_F(TerminalTest, ClosedStandardInputIsTheEndOfInput) {
  testsupport::RunResult r = RunWithClosedStream(Program("keywait"), site_, 0);
  EXPECT_EQ(r.exit_code, 130);
}

TEST_F(TerminalTest, WithoutATerminalTypeTheOutputIsPlain) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::vector<std::string> env;
  } cases[] = {
      {"TERM unset", {"/usr/bin/env", "-u", "TERM", Program("spoolsum")}, {}},
      {"TERM empty", {Program("spoolsum")}, {"TERM="}},
      {"TERM=dumb", {Program("spoolsum")}, {"TERM=dumb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terminal t;
    std::vector<std::string> env = Env();
    env.insert(env.end(), c.env.begin(), c.env.end());
    ASSERT_TRUE(t.Start(c.argv, env, site_));
    ASSERT_TRUE(t.WaitExit());
    EXPECT_EQ(t.exit_code(), 0);
    EXPECT_NE(t.Screen().find("ferret"), std::string::npos) << t.Screen();
    EXPECT_EQ(t.RawOutput().find('\x1b'), std::string::npos);
  }
}

// The number of times text was written to the terminal so far.
size_t TimesWritten(const Terminal& t, const std::string& text) {
  size_t n = 0;
  for (size_t at = t.RawOutput().find(text); at != std::string::npos; at = t.RawOutput().find(text, at + 1)) ++n;
  return n;
}

TEST_F(TerminalTest, TheDemoStopsAfterEachProgramInATerminal) {
  Terminal t;
  std::string demo = std::string(DRELLO_SOURCE_DIR) + "/sample/demo.sh";
  ASSERT_TRUE(t.Start({"/bin/sh", demo}, {"DRELLO_DEMO_BIN=" + testsupport::ProgramPath("")}, site_));
  // Each program's own screen can be read before the next one clears it.
  const char* shown[] = {"SPOOLSUM", "JOBLIST",        "Deleting Job 0042",         "JOBLIST",
                         "SPOOLSUM", "Creating",       "already exists",            "Posted: comp.sys.ibm #18",
                         "Posted: comp.sys.ibm #19"};
  for (size_t i = 0; i < std::size(shown); ++i) {
    // Pumps the output (in slices of a tenth of a second, for ten seconds at
    // most) until the demo has paused once more.
    for (int wait = 0; TimesWritten(t, "(Enter: next)") <= i; ++wait) {
      ASSERT_LT(wait, 100) << t.Screen();
      t.WaitForText("\x01", 100);
    }
    EXPECT_NE(t.Screen().find(shown[i]), std::string::npos) << t.Screen();
    t.Type("\r");
  }
  ASSERT_TRUE(t.WaitExit(20000));
  EXPECT_EQ(t.exit_code(), 0);
}

}  // namespace
