// The main of every unit test binary. CTest runs one test per process and
// trusts its exit code, so a test whose code ends the process half-way
// (Halt, which exits at once with the program's code, or std::exit) would be
// counted as passed with everything after the call never checked. While a
// test runs in this process, such an end is turned into a failure that names
// the test. A death test's child is a process of its own and ends as the
// test expects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakes/platform_fakes.h"

namespace {

pid_t test_process = 0;  // set while a test runs in this process
std::string running;     // Suite.Test of that test

[[noreturn]] void EndedEarly(const char* how, int code) {
  std::fprintf(stderr, "\n%s(%d) ended the test process in the middle of %s: the test did not finish\n",
               how, code, running.c_str());
  std::fflush(stderr);
  _exit(1);
}

bool InRunningTest() { return test_process != 0 && getpid() == test_process; }

void OnHalt(int code) {
  if (InRunningTest()) EndedEarly("Halt", code);
  _exit(code);
}

void OnExit() {
  if (InRunningTest()) EndedEarly("exit", 0);
}

class EarlyEndCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    running = std::string(info.test_suite_name()) + "." + info.name();
    // A death test re-run in a process of its own must end by the test's rules.
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) test_process = getpid();
  }
  void OnTestEnd(const testing::TestInfo&) override { test_process = 0; }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new EarlyEndCheck);
  fakes::OnProcessEnd(OnHalt);
  std::atexit(OnExit);
  return RUN_ALL_TESTS();
}
