// The keyboard half of the screen and keyboard unit.
//
// Keys arrive as the PC delivers them: a key with a character code as that
// code, Enter as 13, Backspace as 8, Escape as 27, and a cursor or function
// key as 0 followed by its PC scan code. When standard input is a terminal,
// the first key wait puts it into key mode (single keys, no echo) for the rest
// of the dialogue and the terminal's escape sequences are decoded; else keys
// are the bytes of standard input, a LF (or CR LF) being Enter. Text is
// UTF-8 in both cases: a character of several bytes is read whole, and bytes
// that form no valid character are dropped. Ctrl-C is the
// break key: it ends the program through the exit chain with exit code 130.
// So does the end of the input (or input that cannot be read) while a key is
// awaited; a terminal that was hung up ends it with 129.
#pragma once

#include <string>

namespace platform {

// One key as a line input takes it.
//   - A key with a character: text holds it, a control byte (Enter 13,
//     Backspace 8, Escape 27, Ctrl-A 1 ...), an ASCII character or one whole
//     UTF-8 character; scan is 0.
//   - A key without a character (a cursor or function key): text is empty
//     and scan is its PC scan code (kLeft, kRight ...).
// Input bytes that form no valid UTF-8 character are dropped whole, so a
// line input never stores a broken character.
struct Key {
  std::string text;
  unsigned char scan = 0;
  // The byte of a one-byte character (ASCII or control); 0 otherwise.
  unsigned char code() const { return text.size() == 1 ? static_cast<unsigned char>(text[0]) : 0; }
};

// PC scan codes of the keys that edit a line.
constexpr unsigned char kScanHome = 71, kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanEnd = 79,
                        kScanDown = 80, kScanDelete = 83;

// Waits for a key and gives it whole.
Key ReadWholeKey();

// True when a key is waiting; never blocks.
bool KeyPressed();
// Waits for a key and gives its next byte: a key without a character comes
// as 0 and its scan code, a UTF-8 character as its bytes, one per call.
unsigned char ReadKey();

// What ended WaitForKeyOrInput.
enum class KeyOrInput { kTimeout, kKey, kInput };

// Waits up to timeout_ms for a key or for input on another unit's open
// device (its descriptor; -1 for none), without using the processor
// meanwhile. A break ends the program during the wait, and so does a hung-up
// terminal; input from a file or /dev/null that has ended only has no more
// keys (a call from cron goes on).
KeyOrInput WaitForKeyOrInput(int descriptor, int timeout_ms);

// Waits ms milliseconds; a break ends the program during the wait.
void Delay(int ms);

}  // namespace platform
