// The screen half of the screen and keyboard unit: text in the 16 PC colours,
// a text window, cursor placement, clearing and direct cell writes; the break
// key and the other signals are acted on here, where the program writes.
//
// When standard output is a terminal (and TERM is set and not "dumb") colours
// and cursor movement are ANSI sequences; the PC colours map to the ANSI
// colours by meaning and the background is always written, so text looks the
// same on light and dark terminal themes; a non-empty NO_COLOR turns colours
// off. Otherwise the output is the plain text alone, without any escape
// sequence. In both cases bytes are drawn as the PC screen draws them (code
// page 437), so text from files can never drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Decides between terminal and plain output; called once by StartPlatform.
void ScreenInit();
bool ScreenIsTerminal();

// The PC colours: 0 black ... 15 white. A foreground of 16 or more sets the
// blink bit and uses its low four bits; a background takes its low three.
void TextColor(int foreground);
void TextBackground(int background);
int CurrentForeground();  // 0..15
int CurrentBackground();  // 0..7
bool CurrentBlink();

// Writes the program's own text at the cursor in the current colours. LF
// moves to the next line, CR to the window's first column, BS one column
// back, BEL rings.
void Write(std::string_view text);
// Writes text that comes from files: every byte, control bytes included, is
// drawn as its glyph.
void WriteGlyphs(std::string_view text);
// A line end: the cursor goes to the first column of the next line.
void WriteLineEnd();

// The text window, 1-based screen columns and rows. The model screen is
// 80 x 25; a window that covers all of it is the whole terminal, however
// large. GotoXY and WhereX/WhereY are relative to the window.
void Window(int x1, int y1, int x2, int y2);
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void ClrScr();  // clears the window in the current colours, cursor home
void ClrEol();  // clears from the cursor to the end of the window's line

void HideCursor();
void ShowCursor();

// Writes one character with a PC attribute byte (background * 16 +
// foreground, bit 7 blink) straight into a screen cell, 1-based screen
// coordinates. The cursor and the current colours stay as they are.
void PutCell(int x, int y, unsigned char ch, unsigned char attribute);

// Makes sure everything written so far is on the screen. Output that can no
// longer be written ends the program: quietly with 141 for a closed pipe and
// 129 for a terminal that has gone, else with run-time error 101.
void FlushScreen();

// Puts the terminal's colours, cursor and scroll region back to normal and
// leaves the cursor on a fresh line below everything written.
void ResetScreen();

// A child program has had the terminal and may have left other colours in
// force (an editor resets them as it ends): the next text sends its colours
// again, even those last sent before the child.
void ForgetEmittedColours();

// The one restore of the terminal, at the end and on suspend: ResetScreen
// and the terminal's own modes.
void RestoreTerminal();

// Acts on a signal that has arrived: Ctrl-C writes "^C" and a line end and
// ends the program with exit code 130; SIGTERM, SIGHUP and SIGQUIT end it
// with 128 + the signal's number; the suspend key restores the terminal and
// stops the program, and when it continues its colours, cursor and current
// line are drawn again, and the redraw step runs (below); after the terminal
// was resized the redraw step runs. Called by console output, the key wait and the delay,
// so a signal is seen within a fraction of a second wherever the program
// waits.
void CheckBreak();

// A program whose screen is more than its current line (the installer's
// window) sets a step that draws it whole again; it runs at the check point
// that acts on the continue or the resize, before that point's own output,
// never inside itself. nullptr for none.
void SetRedrawStep(void (*step)());

// While held, a signal that arrives is kept, and it takes effect at the
// first CheckBreak after the hold is released: for work that must not be
// left half done, such as filing an article. Holds nest.
void HoldBreaks();
void ReleaseBreaks();
bool BreaksHeld();

// Ends the program as Ctrl-C does (also used when the keyboard input ends).
[[noreturn]] void Break();

// A diagnostic line ("Error: ...", "... FAILED. Error 3 (path not found)",
// "Warning: ...") is written between these two calls. On a terminal it is
// drawn where the program writes, like any text. When standard output is
// not a terminal it goes to standard error instead, so that redirected
// output holds only the program's listing; a line the program began on
// standard output and the diagnostic completes goes to standard error with
// it (or, when it has gone out already, is ended on standard output and
// repeated on standard error). The calls nest.
void BeginDiagnostic();
void EndDiagnostic();

}  // namespace platform
