// The chain of exit steps and the ways a program ends.
//
// Each unit that has work to do at the end saves the step in force in
// ExitProc and puts its own in its place; its step puts the saved one back.
// On every way out (a normal end, Halt from anywhere, the input/output error
// stop, Ctrl-C, SIGTERM, SIGHUP) the steps run once, newest first, and then
// the platform puts the terminal back into its normal mode and colours.
#pragma once

#include <string_view>

namespace platform {

using ExitStep = void (*)();

// The exit step in force; nullptr when no unit has linked one.
extern ExitStep ExitProc;

// The exit code the program will end with.
extern int ExitCode;

// Ends the program with the given exit code through the chain of exit steps.
// Called from inside an exit step, it changes the exit code and the chain
// goes on with the remaining steps.
[[noreturn]] void Halt(int code);

// The run time's input/output error stop: one line naming the error (and the
// file, when known), then Halt with the error number as exit code.
[[noreturn]] void RunError(int code, std::string_view file = {});

// A Ctrl-C (or SIGTERM, SIGHUP) that has arrived ends the program here:
// Ctrl-C writes "^C" and a line end and ends with exit code 130. Called by
// the key wait, the delay and console output, so a break is seen within a
// fraction of a second wherever the program waits.
void CheckBreak();

// Ends the program as Ctrl-C does (also used when the keyboard input ends).
[[noreturn]] void Break();

// A file descriptor that becomes readable when a signal arrives, for poll().
int SignalFd();

// Blocks Ctrl-C and the other ending signals from ending this program while
// a child program runs (the child gets them); Restore* takes them back.
void HoldSignalsForChild();
void RestoreSignalsAfterChild();

// Installs the signal handlers; called once by StartPlatform.
void InstallSignalHandlers();

// Restores the terminal on the way out; set by the screen and keyboard units.
extern void (*TerminalRestore)();

}  // namespace platform
