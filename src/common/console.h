// The console dialogue: coloured text, single keys, edited input lines, Y/N
// questions, More pauses, error and warning lines and menu lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace common {

// The 16 PC text colours.
enum Colour : uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

// As ColorWrite's foreground: the current foreground stays (black text is
// written by setting the colour first).
constexpr uint8_t kKeepColour = 0;

// As ColorWrite's x and y: the text goes where the cursor is.
constexpr uint8_t kAtCursor = 0;

// As GetKey's echo colour: the key is not echoed.
constexpr uint8_t kNoEcho = 255;

// What ColorWrite does after the text; GetKey and ReadLine take kNothing or
// kLineEnd for after the input.
enum After : uint8_t { kNothing = 0, kLineEnd = 1, kClearToEnd = 2, kClearWindow = 3 };

// The console unit's start-up step: adds the exit step that leaves the
// foreground white.
void StartConsole();


// Writes text at column x, row y (both non-zero, else at the cursor) in the
// foreground (kKeepColour keeps the current one; 16 and up blink) on the
// background, which goes back to black afterwards. The text is drawn as it
// is: control bytes (from a file, say) show as their glyphs.
void ColorWrite(uint8_t x, uint8_t y, uint8_t foreground, uint8_t background, std::string_view text,
                uint8_t after);
void NewLine();
// Blanks the cursor's line from its start over the given width, cursor at
// its start again (the program's own erasing of a prompt).
void EraseLine(int blanks);
void ClearScreen();

// Waits for a key; echoes it in echo_colour (kNoEcho: no echo) when
// printable, then ends the line when new_line is kLineEnd.
uint8_t GetKey(uint8_t echo_colour, uint8_t new_line);
// Writes typed text at the cursor in the colour (255: an empty function,
// no echo): the echo of a LineInput.
std::function<void(std::string_view)> EchoIn(uint8_t colour);
// Edited line input of at most max_length screen columns (see LineInput:
// whole UTF-8 characters, the editing keys of a Linux line input).
void ReadLine(std::string* out, uint8_t max_length, uint8_t echo_colour, uint8_t new_line);
// How AskYesNo shows the answer.
enum class YesNoEcho : uint8_t { kEcho, kEchoAndEndLine, kSilent };
// Waits for Y or N.
bool AskYesNo(YesNoEcho echo);
uint8_t MorePrompt();
uint8_t MorePercent(double fraction);

// One error line: "Error: " and the text. The program goes on, but it has
// reported work it could not do: it no longer ends with exit code 0.
void ShowError(std::string_view text);
// The same line for a fault the program mends itself and goes on from (a
// corrupt sequence file made new, the line editor kept when no editor can
// run): the work can still be done, so the exit code stays.
void ShowRecoveredError(std::string_view text);
// One warning line: "Warning: " and the text; the exit code stays.
void ShowWarning(std::string_view text);

// While one lives, what is written is a diagnostic line: into a pipe or a
// file it goes to standard error (platform::BeginDiagnostic). A failure
// (the default) also marks the program's work as not done; a usage text or
// a mended fault does not.
enum class Diagnostic : uint8_t { kFailure, kKeepsStatus };
class DiagnosticLine {
 public:
  explicit DiagnosticLine(Diagnostic kind = Diagnostic::kFailure);
  ~DiagnosticLine();
  DiagnosticLine(const DiagnosticLine&) = delete;
  DiagnosticLine& operator=(const DiagnosticLine&) = delete;
};
void MenuLine(std::string_view text);

// The last start-up notice handed over (for tests; never shown).

}  // namespace common
