/*
 * Checks how a program ends: the order of the exit steps, the final exit code, and how signals and
 * run-time errors reach the chain. Each ending runs inside EXPECT_EXIT, in a child process,
 * because Halt does not return and the chain and its flags are global; steps added in one case
 * therefore don't reach the next. The steps write to standard error, and the expected pattern,
 * mostly anchored at both ends, proves which ran, in what order and with which code.
 */
#include "platform/exit_chain.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "fakes/platform_fakes.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace platform {
namespace {

// Each step writes its letter and the exit code it sees to standard error,
// where the death test reads them.
void StepA() { std::fprintf(stderr, "A%d;", ExitCode); }
void StepB() { std::fprintf(stderr, "B%d;", ExitCode); }
void StepC() { std::fprintf(stderr, "C%d;", ExitCode); }
// Its own H shows the code from before the nested Halt; steps after it see 7.
void StepHalting() {
  std::fprintf(stderr, "H%d;", ExitCode);
  Halt(7);
}

TEST(ExitChainDeathTest, StepsRunOnceNewestFirst) {
  EXPECT_EXIT(
      {
        AddExitStep(StepA);
        AddExitStep(StepB);
        AddExitStep(StepC);
        Halt(3);
      },
      ::testing::ExitedWithCode(3), "^C3;B3;A3;$");
}

// StepC and StepHalting print 0, then the nested Halt sets 7 and runs what is left, StepA.
// StepHalting was taken off the chain before it ran, so it is not entered again.
TEST(ExitChainDeathTest, HaltInsideAStepChangesTheCodeAndTheChainGoesOn) {
  EXPECT_EXIT(
      {
        AddExitStep(StepA);
        AddExitStep(StepHalting);
        AddExitStep(StepC);
        Halt(0);
      },
      ::testing::ExitedWithCode(7), "^C0;H0;A7;$");
}

// Work reported as not done (an error line) makes a normal end 1; every
// other code stays as it was asked for.
TEST(ExitChainDeathTest, WorkNotDoneMakesTheNormalEndOne) {
  // Only the first row changes its code; 17 and 130 stand for a start-up code and an end by
  // signal.
  struct Case {
    int code, ends;
  } cases[] = {{kExitDone, kExitNotDone}, {kExitNotDone, 1}, {kExitUsage, 2}, {17, 17}, {130, 130}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          AddExitStep(StepA);
          MarkNotDone();
          Halt(c.code);
        },
        ::testing::ExitedWithCode(c.ends), "^A" + std::to_string(c.ends) + ";$")
        << c.code;
  }
  EXPECT_EXIT(Halt(kExitDone), ::testing::ExitedWithCode(0), "") << "nothing marked";
}

TEST(ExitChainDeathTest, HaltWithoutStepsEndsWithTheCode) {
  EXPECT_EXIT(Halt(0), ::testing::ExitedWithCode(0), "");
  // 255 is the largest code that passes Halt's mask of the low eight bits unchanged.
  EXPECT_EXIT(Halt(255), ::testing::ExitedWithCode(255), "");
}

// The raised signal is only noted, so "before;" still appears. CheckBreak then ends the program
// with 128 plus the signal's number, as 128 + 15 = 143 for SIGTERM, and "after;" must not follow.
TEST(ExitChainDeathTest, SignalsEndTheProgramAtCheckBreakThroughTheChain) {
  struct Case {
    int signal, code;
    const char* output;
  } cases[] = {
      {SIGINT, 130, "^before;A130;$"},
      {SIGTERM, 143, "^before;A143;$"},
      {SIGHUP, 129, "^before;A129;$"},
      {SIGQUIT, 131, "^before;A131;$"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          InstallSignalHandlers();
          AddExitStep(StepA);
          raise(c.signal);
          std::fprintf(stderr, "before;");  // the signal waits for CheckBreak
          CheckBreak();
          std::fprintf(stderr, "after;");
        },
        ::testing::ExitedWithCode(c.code), c.output);
  }
}

// Holds nest: after two HoldBreaks, neither CheckBreak nor the first ReleaseBreaks acts on the
// signal. The second release ends the program itself, without another CheckBreak, so "after;" is
// never written.
TEST(ExitChainDeathTest, HeldSignalsWaitForTheRelease) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          InstallSignalHandlers();
          AddExitStep(StepA);
          HoldBreaks();
          HoldBreaks();
          raise(sig);
          CheckBreak();
          ReleaseBreaks();  // still held once
          std::fprintf(stderr, "held;");
          ReleaseBreaks();
          std::fprintf(stderr, "after;");
        },
        ::testing::ExitedWithCode(sig == SIGINT ? 130 : 128 + sig), "^held;A[0-9]+;$");
  }
}

// Shows the captured screen output on standard error at the end.
std::string screen;
// An exit step is a plain function pointer and can't capture a variable, so the text lies in a
// global. The flush comes first, or text still waiting would be missing from it.
void ShowScreen() {
  FlushScreen();
  std::fprintf(stderr, "%s", screen.c_str());
}

// The error number is also the exit code. The pattern has no anchors, so other screen output
// around the message is allowed.
TEST(ExitChainDeathTest, RunErrorNamesTheErrorAndFile) {
  EXPECT_EXIT(
      {
        fakes::CaptureScreenOutput(&screen);
        AddExitStep(ShowScreen);
        RunError(101, "E:\\OUT.TXT");
      },
      ::testing::ExitedWithCode(101), "Runtime error 101: disk write error \\(E:\\\\OUT.TXT\\)");
}

}  // namespace
}  // namespace platform
