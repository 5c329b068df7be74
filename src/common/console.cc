/*
 * Writes coloured text and prompts and reads keys through the platform layer. The coloured output
 * meets in ColorWrite, which puts the background back to black but leaves its foreground in force
 * for whatever is written next. GetKey takes one byte, while ReadLine and AskYesNo take whole
 * keys, and their echoes go back out through ColorWrite. The error and warning lines hold a
 * DiagnosticLine for their whole scope, so both coloured pieces and the line end fall within it.
 */
#include "common/console.h"

#include <cmath>

#include "common/line_input.h"
#include "common/text.h"
#include "common/utf8.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace common {

namespace {

void ConsoleExit() { platform::TextColor(kWhite); }

}  // namespace

void StartConsole() { platform::AddExitStep(ConsoleExit); }

void EraseLine(int blanks) {
  // blanks must not be negative, since it becomes an unsigned string length.
  platform::Write("\r" + std::string(blanks, ' ') + "\r");
}


void ColorWrite(uint8_t x, uint8_t y, uint8_t foreground, uint8_t background, std::string_view text,
                uint8_t after) {
  // Cut as the console cuts a text, but never inside a UTF-8 character.
  std::string copy = CutBytes(text, kTextCapacity);
  if (x != 0 && y != 0) platform::GotoXY(x, y);
  if (foreground != kKeepColour) platform::TextColor(foreground);
  platform::TextBackground(background);
  platform::WriteGlyphs(copy);
  // Black again before the switch, so that a line end, ClrEol or ClrScr does not work with the
  // colour behind the text.
  platform::TextBackground(0);
  switch (after) {
    case kLineEnd: platform::WriteLineEnd(); break;
    case kClearToEnd: platform::ClrEol(); break;
    case kClearWindow: platform::ClrScr(); break;
    default: break;
  }
}

void NewLine() { platform::WriteLineEnd(); }

void ClearScreen() { platform::ClrScr(); }

uint8_t GetKey(uint8_t echo_colour, uint8_t new_line) {
  uint8_t key = platform::ReadKey();
  if (echo_colour != 255 && key >= 32 && key <= 126)
    ColorWrite(kAtCursor, kAtCursor, echo_colour, kBlack, std::string(1, static_cast<char>(key)), kNothing);
  if (new_line == 1) NewLine();
  return key;
}

std::function<void(std::string_view)> EchoIn(uint8_t colour) {
  // Calling an empty std::function throws, so whoever holds the result must test it first.
  if (colour == 255) return {};
  return [colour](std::string_view text) { ColorWrite(kAtCursor, kAtCursor, colour, kBlack, text, kNothing); };
}

// The old contents of *out are not offered for editing; they are replaced once Enter (13) ends the
// loop, with an empty string if nothing was typed.
void ReadLine(std::string* out, uint8_t max_length, uint8_t echo_colour, uint8_t new_line) {
  LineInput entry(max_length, EchoIn(echo_colour));
  for (;;) {
    platform::Key key = platform::ReadWholeKey();
    if (key.code() == 13) break;
    entry.Edit(key);  // any other key (Tab, a Ctrl key, F1) is ignored
  }
  if (new_line == 1) NewLine();
  *out = entry.Text();
}

bool AskYesNo(YesNoEcho echo) {
  uint8_t key;
  do {
    // A key without a character answers nothing: its scan code is no letter.
    platform::Key whole = platform::ReadWholeKey();
    // Folded to upper case here, so the loop test, the echo and the result share one form.
    key = static_cast<uint8_t>(UpperCase(std::string(1, static_cast<char>(whole.code())))[0]);
  } while (key != 'Y' && key != 'N');
  if (echo != YesNoEcho::kSilent)
    ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, std::string(1, static_cast<char>(key)),
               echo == YesNoEcho::kEchoAndEndLine ? kLineEnd : kNothing);
  return key == 'Y';
}

uint8_t MorePrompt() {
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "---MORE---", kNothing);
  // No line end after the key: EraseLine must still find the cursor on the prompt's line.
  uint8_t key = GetKey(kNoEcho, kNothing);
  EraseLine(10);
  return key;
}

uint8_t MorePercent(double fraction) {
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "---MORE--", kNothing);
  long percent = std::lround(fraction * 100.0);  // halves away from zero
  ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, "(" + IntToText(static_cast<int32_t>(percent)) + "%)", kNothing);
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "-", kNothing);
  uint8_t key = GetKey(kNoEcho, kNothing);
  // At 100% the prompt takes 9 + 6 + 1 = 16 columns; 19 leaves room for a number of up to six
  // characters.
  EraseLine(19);
  return key;
}

DiagnosticLine::DiagnosticLine(Diagnostic kind) {
  if (kind == Diagnostic::kFailure) platform::MarkNotDone();
  platform::BeginDiagnostic();
}

// Ends the diagnostic output only; the mark a failure set is not taken back.
DiagnosticLine::~DiagnosticLine() { platform::EndDiagnostic(); }

void ShowError(std::string_view text) {
  DiagnosticLine diagnostic;
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "Error: ", kNothing);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, CutColumns(text, kLineCapacity), kLineEnd);
}

void ShowRecoveredError(std::string_view text) {
  DiagnosticLine diagnostic(Diagnostic::kKeepsStatus);
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "Error: ", kNothing);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, CutColumns(text, kLineCapacity), kLineEnd);
}

void ShowWarning(std::string_view text) {
  DiagnosticLine diagnostic(Diagnostic::kKeepsStatus);
  ColorWrite(kAtCursor, kAtCursor, kLightMagenta, kBlack, "Warning: ", kNothing);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, CutColumns(text, kLineCapacity), kLineEnd);
}

void MenuLine(std::string_view text) {
  std::string line = CutColumns(text, kLineCapacity);
  bool end_line = true;
  // Tested after the cut, so a '$' that the cut leaves in last place also counts.
  if (!line.empty() && line.back() == '$') {
    line.pop_back();
    end_line = false;
  }
  uint8_t colour = kWhite;
  for (char c : line) {
    if (c == '[' || c == ']') {
      ColorWrite(kAtCursor, kAtCursor, kLightCyan, kBlack, std::string(1, c), kNothing);
      // The colour carries over to the following characters: in "[q] Quit" the q is red and "
      // Quit" white. Without a ']' the rest of the line stays red.
      colour = c == '[' ? kLightRed : kWhite;
    } else {
      ColorWrite(kAtCursor, kAtCursor, colour, kBlack, std::string(1, c), kNothing);
    }
  }
  if (end_line) NewLine();
}

}  // namespace common
