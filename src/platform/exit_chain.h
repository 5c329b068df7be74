// The chain of exit steps and the end of a program.
//
// A unit with work to do at the end adds its step once with AddExitStep. On
// every way out (a normal end, Halt from anywhere, a run-time error stop, a
// break or another ending signal) the steps run once each, newest first. The
// platform adds the terminal's restore first, so it runs last.
#pragma once

namespace platform {

using ExitStep = void (*)();

// Links a step into the chain; it runs before every step added earlier.
void AddExitStep(ExitStep step);

// The exit code the program will end with.
extern int ExitCode;

// The exit codes every program shares besides its start-up codes (14 to 22)
// and the ends by signal (128 + the signal's number).
constexpr int kExitDone = 0;      // the program did its work
constexpr int kExitNotDone = 1;   // the work, or part of it, was not done
constexpr int kExitUsage = 2;     // an option or argument the program does not take

// Ends the program with the given exit code through the chain of exit steps.
// Called from inside an exit step, it changes the exit code and the chain
// goes on with the remaining steps. Once MarkNotDone has been called, an end
// with kExitDone ends with kExitNotDone instead.
[[noreturn]] void Halt(int code);

// Records that the program has reported work it could not do (an error
// line): however it ends from here on, its exit code is not 0.
void MarkNotDone();
bool NotDone();

// True once Halt has begun: the steps are running or have run.
bool Halting();

}  // namespace platform
