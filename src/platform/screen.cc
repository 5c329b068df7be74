#include "platform/screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/exit_chain.h"

namespace platform {

namespace {

struct ScreenState {
  bool terminal = false;
  bool colours = false;
  std::string* sink = nullptr;
  std::string buffer;
  bool output_failed = false;
  int fg = 7, bg = 0;
  bool blink = false;
  std::string emitted_attr;  // the SGR sequence last sent
  int cols = 80, rows = 25;
  int win_x1 = 1, win_y1 = 1, win_x2 = 80, win_y2 = 25;
  int cur_x = 1, cur_y = 1;  // screen coordinates
  bool cursor_hidden = false;
  bool region_set = false;
};

ScreenState& S() {
  static ScreenState state;
  return state;
}

// PC colour number -> ANSI foreground code; the background uses the same
// table's dark half plus 10.
const int kAnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                 90, 94, 92, 96, 91, 95, 93, 97};

void Emit(std::string_view bytes) {
  ScreenState& s = S();
  if (s.output_failed) return;
  s.buffer.append(bytes);
  if (s.buffer.size() >= 8192) FlushScreen();
}

void EmitAttr() {
  ScreenState& s = S();
  if (!s.terminal || !s.colours) return;
  std::string sgr = "\x1b[0;";
  if (s.blink) sgr += "5;";
  sgr += std::to_string(kAnsiForeground[s.fg]) + ";" + std::to_string(kAnsiForeground[s.bg] + 10) + "m";
  if (sgr != s.emitted_attr) {
    Emit(sgr);
    s.emitted_attr = sgr;
  }
}

void EmitCursor() {
  ScreenState& s = S();
  Emit("\x1b[" + std::to_string(s.cur_y) + ";" + std::to_string(s.cur_x) + "H");
}

void NextLine() {
  ScreenState& s = S();
  s.cur_x = s.win_x1;
  if (s.cur_y < s.win_y2) ++s.cur_y;
}

}  // namespace

void ScreenInit() {
  ScreenState& s = S();
  if (s.sink) return;
  const char* term = std::getenv("TERM");
  s.terminal = isatty(1) && !(term && std::strcmp(term, "dumb") == 0);
  const char* no_colour = std::getenv("NO_COLOR");
  s.colours = s.terminal && !(no_colour && *no_colour);
  if (s.terminal) {
    winsize ws;
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      s.cols = ws.ws_col;
      s.rows = ws.ws_row;
    }
  }
  s.win_x2 = s.cols;
  s.win_y2 = s.rows;
}

bool ScreenIsTerminal() { return S().terminal; }

void TextColor(int foreground) {
  ScreenState& s = S();
  s.blink = foreground >= 16;
  s.fg = foreground & 15;
}

void TextBackground(int background) { S().bg = background & 7; }
int CurrentForeground() { return S().fg; }
int CurrentBackground() { return S().bg; }
bool CurrentBlink() { return S().blink; }

void Write(std::string_view text) {
  CheckBreak();
  ScreenState& s = S();
  if (!s.terminal) {
    Emit(ScreenText(text));
    return;
  }
  EmitAttr();
  std::string shown = ScreenText(text);
  // Track the cursor as the terminal moves it.
  for (size_t i = 0; i < shown.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(shown[i]);
    if (c == '\n') {
      if (s.cur_y < s.win_y2) ++s.cur_y;
    } else if (c == '\r') {
      s.cur_x = s.win_x1;
    } else if (c == 8) {
      if (s.cur_x > s.win_x1) --s.cur_x;
    } else if (c == 7) {
    } else if ((c & 0xC0) != 0x80) {  // the first byte of a glyph
      if (s.cur_x > s.win_x2) NextLine();
      ++s.cur_x;
    }
  }
  Emit(shown);
}

void WriteLineEnd() {
  CheckBreak();
  ScreenState& s = S();
  if (!s.terminal) {
    Emit("\n");
    return;
  }
  EmitAttr();
  Emit("\r\n");
  NextLine();
}

void Window(int x1, int y1, int x2, int y2) {
  ScreenState& s = S();
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2) return;
  s.win_x1 = x1;
  s.win_y1 = y1;
  s.win_x2 = x2;
  s.win_y2 = y2;
  s.cur_x = x1;
  s.cur_y = y1;
  if (!s.terminal) return;
  if (y1 == 1 && y2 >= s.rows) {
    if (s.region_set) Emit("\x1b[r");
    s.region_set = false;
  } else {
    Emit("\x1b[" + std::to_string(y1) + ";" + std::to_string(y2) + "r");
    s.region_set = true;
  }
  EmitCursor();
}

void GotoXY(int x, int y) {
  ScreenState& s = S();
  int sx = s.win_x1 + x - 1, sy = s.win_y1 + y - 1;
  if (x < 1 || y < 1 || sx > s.win_x2 || sy > s.win_y2) return;
  s.cur_x = sx;
  s.cur_y = sy;
  if (s.terminal) EmitCursor();
}

int WhereX() { return S().cur_x - S().win_x1 + 1; }
int WhereY() { return S().cur_y - S().win_y1 + 1; }

void ClrScr() {
  ScreenState& s = S();
  s.cur_x = s.win_x1;
  s.cur_y = s.win_y1;
  if (!s.terminal) return;
  EmitAttr();
  if (s.win_x1 == 1 && s.win_y1 == 1 && s.win_x2 >= s.cols && s.win_y2 >= s.rows) {
    Emit("\x1b[H\x1b[2J");
    return;
  }
  std::string blanks(s.win_x2 - s.win_x1 + 1, ' ');
  for (int y = s.win_y1; y <= s.win_y2; ++y) {
    Emit("\x1b[" + std::to_string(y) + ";" + std::to_string(s.win_x1) + "H");
    Emit(blanks);
  }
  EmitCursor();
}

void ClrEol() {
  ScreenState& s = S();
  if (!s.terminal) return;
  EmitAttr();
  if (s.win_x2 >= s.cols) {
    Emit("\x1b[K");
  } else if (s.cur_x <= s.win_x2) {
    Emit(std::string(s.win_x2 - s.cur_x + 1, ' '));
    EmitCursor();
  }
}

void HideCursor() {
  ScreenState& s = S();
  s.cursor_hidden = true;
  if (s.terminal) Emit("\x1b[?25l");
}

void ShowCursor() {
  ScreenState& s = S();
  s.cursor_hidden = false;
  if (s.terminal) Emit("\x1b[?25h");
}

void PutCell(int x, int y, unsigned char ch, unsigned char attribute) {
  ScreenState& s = S();
  if (!s.terminal) return;
  int fg = s.fg, bg = s.bg;
  bool blink = s.blink;
  s.fg = attribute & 15;
  s.bg = (attribute >> 4) & 7;
  s.blink = attribute & 0x80;
  Emit("\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H");
  EmitAttr();
  Emit(Cp437Glyph(ch));
  s.fg = fg;
  s.bg = bg;
  s.blink = blink;
  EmitCursor();
}

void FlushScreen() {
  ScreenState& s = S();
  if (s.buffer.empty()) return;
  if (s.sink) {
    s.sink->append(s.buffer);
    s.buffer.clear();
    return;
  }
  const char* p = s.buffer.data();
  size_t left = s.buffer.size();
  while (left > 0) {
    ssize_t n = ::write(1, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The screen has gone (a closed pipe): the run time's write error stop.
      s.output_failed = true;
      s.buffer.clear();
      static const char kMsg[] = "Runtime error 101: disk write error (standard output)\n";
      ssize_t ignored = ::write(2, kMsg, sizeof kMsg - 1);
      (void)ignored;
      Halt(101);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  s.buffer.clear();
}

void ResetScreen() {
  ScreenState& s = S();
  if (s.terminal) {
    std::string reset;
    if (s.region_set) reset += "\x1b[r";
    if (s.colours) reset += "\x1b[0m";
    if (s.cursor_hidden) reset += "\x1b[?25h";
    s.region_set = false;
    s.cursor_hidden = false;
    s.emitted_attr.clear();
    Emit(reset);
  }
  FlushScreen();
}

void CaptureScreenOutput(std::string* sink, bool terminal) {
  ScreenState& s = S();
  s = ScreenState();
  s.sink = sink;
  s.terminal = terminal;
  s.colours = terminal;
}

}  // namespace platform
