// The modes of the terminal on standard input.
//
// They are changed only for the program's key dialogue: from the first key
// wait on, and only while the program is in the terminal's foreground process
// group. A program that never awaits a key, or runs in the background, leaves
// them as they are. LeaveKeyMode puts back exactly the modes found.
#pragma once

namespace platform {

// True when standard input is a terminal.
bool InputIsTerminal();

// Single keys without echo (Ctrl-C, Ctrl-Z and Ctrl-\ still raise their
// signals). True when the terminal is in key mode after the call; false for
// input that is no terminal and for a program in the background.
bool EnterKeyMode();
// Puts the modes found by EnterKeyMode back; safe to call at any time. From
// the background nothing is changed: the shell has the terminal then.
void LeaveKeyMode();
bool InKeyMode();
// After the program was stopped and continued: key mode is set again if the
// program was in it and is in the foreground.
void RetakeKeyMode();

// The terminal's erase character (Backspace), 127 when it has none.
unsigned char EraseKey();

// True when the terminal on standard input has been hung up.
bool InputHungUp();

// For a crash: puts the modes back with nothing but async-signal-safe calls.
void LeaveKeyModeInSignalHandler();

}  // namespace platform
