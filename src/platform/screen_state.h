// The screen's state: what the terminal shows as far as the program knows
// it, the colours and window in force, the output not yet sent. One value
// for the process, shared by the screen unit and, in tests, by what stands
// in for standard output (tests/fakes).
#pragma once

#include <string>

namespace platform {

struct ScreenState {
  bool terminal = false;
  bool colours = false;
  std::string* sink = nullptr;  // output goes into this text in place of standard output
  std::string buffer;
  bool output_failed = false;
  int fg = 7, bg = 0;
  bool blink = false;
  std::string emitted_attr;  // the SGR sequence last sent
  int held_exit = 0;  // an output failure while breaks were held: the exit code it calls for
  int cols = 80, rows = 25;
  int win_x1 = 1, win_y1 = 1, win_x2 = 80, win_y2 = 25;
  int cur_x = 1, cur_y = 1;  // screen coordinates
  bool cursor_hidden = false;
  bool region_set = false;
  // Whether the terminal's cursor was placed by an absolute move, so that
  // cur_y is the row it really is on; until then only the column is known.
  bool placed = false;
  int bottom_row = 0;  // the lowest row that holds something written
  // What was sent for the current line since the cursor came to its start,
  // and the colours in force then: drawn again when the program continues.
  std::string line;
  std::string line_attr;
  bool broke = false;
  // Plain output only: the text after the last line end sent to standard
  // output, which a diagnostic line that completes it takes along.
  std::string open_line;
  // Diagnostic lines: how deeply Begin/EndDiagnostic nest, and the bytes
  // bound for standard error (plain output only).
  int diagnostic_depth = 0;
  std::string diagnostic;
  std::string* error_sink = nullptr;  // with sink: diagnostic lines go into this text
};

ScreenState& Screen();

}  // namespace platform
