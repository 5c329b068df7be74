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

// Ends the program with the given exit code through the chain of exit steps.
// Called from inside an exit step, it changes the exit code and the chain
// goes on with the remaining steps.
[[noreturn]] void Halt(int code);

// Set only by a test harness that runs program code many times in one
// process (the fuzz targets): Halt calls it with the exit code once the
// exit steps have run, instead of ending the process. It must not return.
extern void (*HaltHandlerForTest)(int code);

// True once Halt has begun: the steps are running or have run.
bool Halting();

// Runs the linked steps newest first and empties the chain, without ending
// the process (for tests of a unit's exit step).
void RunExitStepsForTest();

}  // namespace platform
