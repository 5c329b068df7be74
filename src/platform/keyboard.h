// The keyboard half of the screen and keyboard unit.
//
// Keys arrive as the PC delivers them: a key with a character code as that
// code, Enter as 13, Backspace as 8, Escape as 27, and a cursor or function
// key as 0 followed by its PC scan code. When standard input is a terminal it
// is put in raw mode and the terminal's escape sequences are decoded; else
// keys are the bytes of standard input, a LF (or CR LF) being Enter. Ctrl-C
// is the break key: it ends the program through the exit chain with exit
// code 130. So does the end of the input while a key is awaited.
#pragma once

#include <string>

namespace platform {

// Puts a terminal on standard input into raw mode; called by StartPlatform.
void KeyboardInit();
// Puts the terminal back into the mode it had; safe to call more than once.
void KeyboardRestore();
// Takes raw mode back after KeyboardRestore (around a child program).
void KeyboardResume();

// True when a key is waiting; never blocks.
bool KeyPressed();
// Waits for a key.
unsigned char ReadKey();

// Waits ms milliseconds; a break ends the program during the wait.
void Delay(int ms);

// For tests: the keys come from this text instead of standard input.
void FeedKeys(const std::string& bytes);

}  // namespace platform
