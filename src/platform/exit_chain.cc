#include "platform/exit_chain.h"

#include <cstdio>
#include <vector>

#include "platform/host.h"

namespace platform {

int ExitCode = 0;

namespace {

bool halting = false;
bool not_done = false;

std::vector<ExitStep>& Steps() {
  static std::vector<ExitStep> steps;
  return steps;
}

// Each step is taken off the chain before it runs, so a Halt from inside a
// step goes on with the remaining ones and no step runs twice.
void RunSteps() {
  std::vector<ExitStep>& steps = Steps();
  while (!steps.empty()) {
    ExitStep step = steps.back();
    steps.pop_back();
    step();
  }
}

}  // namespace

void AddExitStep(ExitStep step) {
  if (step) Steps().push_back(step);
}

void MarkNotDone() { not_done = true; }

bool NotDone() { return not_done; }

void Halt(int code) {
  ExitCode = code == kExitDone && not_done ? kExitNotDone : code;
  halting = true;
  RunSteps();
  std::fflush(nullptr);
  // The chain is done: a host that goes on running program code in this
  // process (a test harness) starts afresh.
  halting = false;
  not_done = false;
  host::EndProcess(ExitCode & 0xFF);
}

bool Halting() { return halting; }

}  // namespace platform
