#include "platform/screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/exit_chain.h"
#include "platform/screen_state.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace platform {

ScreenState& Screen() {
  static ScreenState state;
  return state;
}

namespace {

// The model screen's size: a window that covers it is the whole terminal.
constexpr int kModelColumns = 80;
constexpr int kModelRows = 25;

ScreenState& S() { return Screen(); }

// HoldBreaks nesting depth: while above 0 signals wait.
int break_holds = 0;

// PC colour number -> ANSI foreground code; the background uses the same
// table's dark half plus 10.
const int kAnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                 90, 94, 92, 96, 91, 95, 93, 97};

// Whether output now goes to standard error: a diagnostic line while
// standard output is not a terminal (in a test that captures the screen,
// only when it captures standard error too).
bool Diverted() {
  const ScreenState& s = S();
  return s.diagnostic_depth > 0 && !s.terminal && (s.sink == nullptr || s.error_sink != nullptr);
}

void Emit(std::string_view bytes) {
  ScreenState& s = S();
  if (Diverted()) {
    s.diagnostic.append(bytes);
    return;
  }
  if (s.output_failed) return;
  if (!s.terminal) {
    size_t end = bytes.rfind('\n');
    if (end == std::string_view::npos) {
      s.open_line.append(bytes);
    } else {
      s.open_line.assign(bytes.substr(end + 1));
    }
  }
  s.buffer.append(bytes);
  if (s.buffer.size() >= 8192) FlushScreen();
}

// Output that belongs to the current line (kept for a redraw).
void EmitOnLine(std::string_view bytes) {
  S().line.append(bytes);
  Emit(bytes);
}

void StartLine() {
  ScreenState& s = S();
  s.line.clear();
  s.line_attr = s.emitted_attr;
}

void EmitAttr() {
  ScreenState& s = S();
  if (!s.terminal || !s.colours) return;
  std::string sgr = "\x1b[0;";
  if (s.blink) sgr += "5;";
  sgr += std::to_string(kAnsiForeground[s.fg]) + ";" + std::to_string(kAnsiForeground[s.bg] + 10) + "m";
  if (sgr != s.emitted_attr) {
    EmitOnLine(sgr);
    s.emitted_attr = sgr;
  }
}

std::string CursorTo(int x, int y) { return "\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H"; }

void EmitCursor() {
  ScreenState& s = S();
  Emit(CursorTo(s.cur_x, s.cur_y));
  s.placed = true;
  StartLine();
}

// The cursor goes down one row; at the bottom of the window the rows of the
// window scroll up, and with them what was written there.
void LineDown() {
  ScreenState& s = S();
  if (s.cur_y < s.win_y2) {
    ++s.cur_y;
  } else if (s.bottom_row >= s.win_y1 && s.bottom_row <= s.win_y2) {
    --s.bottom_row;
  }
}

void NextLine() {
  ScreenState& s = S();
  s.cur_x = s.win_x1;
  LineDown();
  StartLine();
}

void Drawn() {
  ScreenState& s = S();
  s.bottom_row = std::max(s.bottom_row, s.cur_y);
}

void WriteText(std::string_view text, bool all_glyphs) {
  CheckBreak();
  ScreenState& s = S();
  if (!s.terminal) {
    Emit(ScreenText(text, all_glyphs));
    return;
  }
  EmitAttr();
  std::string shown = ScreenText(text, all_glyphs);
  // Track the cursor as the terminal moves it.
  size_t from = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(shown[i]);
    if (c == '\n') {
      EmitOnLine(std::string_view(shown).substr(from, i + 1 - from));
      from = i + 1;
      LineDown();
      StartLine();
    } else if (c == '\r') {
      s.cur_x = s.win_x1;
    } else if (c == 8) {
      if (s.cur_x > s.win_x1) --s.cur_x;
    } else if (c == 7) {
    } else if ((c & 0xC0) != 0x80) {  // the first byte of a glyph
      // A wide character takes two columns, a combining mark none.
      int columns = 1;
      if (c >= 0x80) {
        uint32_t cp = c & (c >= 0xF0 ? 0x07 : c >= 0xE0 ? 0x0F : 0x1F);
        for (size_t k = i + 1; k < shown.size() && (static_cast<unsigned char>(shown[k]) & 0xC0) == 0x80; ++k)
          cp = (cp << 6) | (static_cast<unsigned char>(shown[k]) & 0x3F);
        columns = CharColumns(cp);
      }
      if (columns > 0 && s.cur_x + columns - 1 > s.win_x2) {
        s.cur_x = s.win_x1;
        LineDown();
      }
      if (columns > 0) Drawn();
      s.cur_x += columns;
    }
  }
  EmitOnLine(std::string_view(shown).substr(from));
}

// The terminal as the program leaves it for a while (suspend) or for good.
void ResetForStop() {
  ScreenState& s = S();
  if (!s.terminal) return FlushScreen();
  std::string reset;
  // Resetting the scroll region also sends the cursor home, so it comes
  // first and the cursor is placed afterwards.
  if (s.region_set) reset += "\x1b[r";
  if (s.colours) reset += "\x1b[0m";
  if (s.cursor_hidden) reset += "\x1b[?25h";
  s.emitted_attr.clear();
  // The cursor goes to the start of a fresh line below everything written.
  if (s.placed) {
    if (s.region_set || s.cur_x != 1 || s.cur_y <= s.bottom_row) {
      int row = s.bottom_row + 1;
      reset += row <= s.rows ? CursorTo(1, row) : CursorTo(1, s.rows) + "\r\n";
    }
  } else if (s.cur_x != s.win_x1) {
    reset += "\r\n";
  }
  Emit(reset);
  FlushScreen();
}

// Draws the program's screen state again after a stop.
void DrawAgain() {
  ScreenState& s = S();
  if (!s.terminal) return;
  std::string again;
  if (s.region_set) again += "\x1b[" + std::to_string(s.win_y1) + ";" + std::to_string(s.win_y2) + "r";
  if (s.cursor_hidden) again += "\x1b[?25l";
  // The shell has written below the program's output: the current line is
  // drawn again on a line of its own, as it was. Its last colours are the
  // ones in force.
  again += "\r" + s.line_attr + s.line;
  s.placed = false;
  s.bottom_row = 0;
  Emit(again);
  FlushScreen();
}

void Suspend() {
  ScreenState& s = S();
  FlushScreen();
  std::string attr = s.emitted_attr;
  ResetForStop();
  LeaveKeyMode();
  StopForSuspend();
  DrawAgain();
  s.emitted_attr = attr;
}

// Stopped by something else than the suspend key (kill -STOP, a read from
// the background): the key dialogue takes its modes back, the rest stays.
void Continued() { RetakeKeyMode(); }

void (*redraw_step)() = nullptr;
bool redrawing = false;

// Runs the program's redraw step; a continue or resize that comes while it
// runs is taken up by the check points inside it and is not drawn twice.
void Redraw() {
  if (!redraw_step || redrawing || !S().terminal) return;
  redrawing = true;
  redraw_step();
  redrawing = false;
}

void Resized() {
  ScreenState& s = S();
  if (!s.terminal) return;
  winsize ws;
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    s.cols = ws.ws_col;
    s.rows = ws.ws_row;
  }
  Redraw();
}

// A signal has broken into a write that waits for its reader (a pipe to a
// pager that is not reading): the write's bytes cannot be drawn over again,
// so the signal is acted on here without further output.
void SignalDuringWrite() {
  if (Halting() || break_holds > 0) return;
  PendingSignal p = TakeSignal();
  switch (p.event) {
    case SignalEvent::kNone: return;
    case SignalEvent::kBreak:
    case SignalEvent::kEnd:
      S().output_failed = true;
      S().buffer.clear();
      Halt(p.exit_code);
    case SignalEvent::kSuspend:
      LeaveKeyMode();
      StopForSuspend();
      return;
    case SignalEvent::kContinue:
      RetakeKeyMode();
      return;
    case SignalEvent::kResize: return;
  }
}

// True when standard output takes bytes now or within half a second.
bool WritableSoon() {
  pollfd out = {1, POLLOUT, 0};
  int n;
  do n = poll(&out, 1, 500);
  while (n < 0 && errno == EINTR);
  return n > 0 && (out.revents & POLLOUT);
}

// A signal cut a write short after done bytes of the buffer went out; the
// rest stays in the buffer. On a terminal the signal is acted on as at any
// check point (the "^C" and the restore still reach the screen); into a
// pipe it is acted on without further output.
void WriteCut(size_t done) {
  ScreenState& s = S();
  s.buffer.erase(0, done);
  if (s.terminal) {
    CheckBreak();
  } else {
    SignalDuringWrite();
  }
}

}  // namespace

void ScreenInit() {
  ScreenState& s = S();
  if (s.sink) return;
  const char* term = std::getenv("TERM");
  // Without a TERM naming a terminal nothing is known about it: plain text.
  bool known_terminal = term && *term && std::strcmp(term, "dumb") != 0;
  s.terminal = isatty(1) && known_terminal;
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

void Write(std::string_view text) { WriteText(text, false); }

void WriteGlyphs(std::string_view text) { WriteText(text, true); }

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
  if (x1 == 1 && y1 == 1 && x2 >= kModelColumns && y2 >= kModelRows) {
    x2 = std::max(x2, s.cols);
    y2 = std::max(y2, s.rows);
  }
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
    s.placed = true;
    s.bottom_row = 0;
    StartLine();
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
    EmitOnLine("\x1b[K");
  } else if (s.cur_x <= s.win_x2) {
    Emit(std::string(s.win_x2 - s.cur_x + 1, ' '));
    int x = s.cur_x;
    std::string line = s.line, attr = s.line_attr;
    EmitCursor();
    s.cur_x = x;
    s.line = line;
    s.line_attr = attr;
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
  Emit(CursorTo(x, y));
  EmitAttr();
  Emit(Cp437Glyph(ch));
  s.bottom_row = std::max(s.bottom_row, y);
  s.fg = fg;
  s.bg = bg;
  s.blink = blink;
  std::string line = s.line, attr = s.line_attr;
  EmitCursor();
  s.line = line;
  s.line_attr = attr;
}

void FlushScreen() {
  ScreenState& s = S();
  if (s.buffer.empty()) return;
  if (s.sink) {
    s.sink->append(s.buffer);
    s.buffer.clear();
    return;
  }
  size_t done = 0;
  while (done < s.buffer.size()) {
    // Once the program is ending, output that cannot go out within a
    // moment (a pipe nobody reads, a terminal stopped with Ctrl-S) is given
    // up rather than waited for.
    if (Halting() && !WritableSoon()) {
      s.output_failed = true;
      s.buffer.clear();
      return;
    }
    // A break or an ending signal cuts a write into a full pipe short, even
    // one that comes just before the write; while breaks are held the write
    // waits for its reader.
    bool cut = !Halting() && break_holds == 0 && OnMainThread();
    const char* p = s.buffer.data() + done;
    size_t left = s.buffer.size() - done;
    ssize_t n = cut ? WriteUnlessSignalled(1, p, left) : ::write(1, p, left);
    if (n < 0 && errno == EINTR) {
      WriteCut(done);
      done = 0;
      continue;
    }
    if (n <= 0) {
      int err = n < 0 ? errno : 0;
      s.output_failed = true;
      s.buffer.clear();
      // A reader that has gone (a closed pipe, a terminal that was hung up)
      // ends the program quietly, as it ends any Unix tool.
      int code = err == EPIPE ? 141 : err == EIO && s.terminal ? 129 : 101;
      if (code == 101) {
        static const char kMsg[] = "Runtime error 101: disk write error (standard output)\n";
        ssize_t ignored = ::write(2, kMsg, sizeof kMsg - 1);
        (void)ignored;
      }
      // While breaks are held (an article being filed, which waits for a
      // lock with its output shown first) the work is finished and the
      // program ends when the hold is released.
      if (break_holds > 0 && !Halting()) {
        s.held_exit = code;
        return;
      }
      Halt(code);
    }
    done += static_cast<size_t>(n);
    // A signal that breaks into a write after part of its bytes went into
    // the pipe ends the write early instead of failing it with EINTR.
    if (done < s.buffer.size()) {
      WriteCut(done);
      done = 0;
    }
  }
  s.buffer.clear();
}

void ResetScreen() {
  ScreenState& s = S();
  // A diagnostic line the program ended in the middle of (an end with a
  // message) still goes out whole.
  if (s.diagnostic_depth > 0) {
    s.diagnostic_depth = 1;
    EndDiagnostic();
  }
  ResetForStop();
  s.region_set = false;
  s.cursor_hidden = false;
  s.placed = false;
  s.cur_x = s.win_x1;
  s.bottom_row = 0;
  StartLine();
}

void ForgetEmittedColours() { S().emitted_attr.clear(); }

void RestoreTerminal() {
  ResetScreen();
  LeaveKeyMode();
}

void HoldBreaks() { ++break_holds; }

bool BreaksHeld() { return break_holds > 0; }

void ReleaseBreaks() {
  if (break_holds > 0) --break_holds;
  CheckBreak();
}

void CheckBreak() {
  if (Halting() || break_holds > 0 || !OnMainThread()) return;
  if (S().held_exit != 0) Halt(S().held_exit);
  for (;;) {
    PendingSignal p = TakeSignal();
    switch (p.event) {
      case SignalEvent::kNone: return;
      case SignalEvent::kBreak: Break();
      case SignalEvent::kEnd: Halt(p.exit_code);
      case SignalEvent::kSuspend:
        Suspend();
        Redraw();
        break;
      case SignalEvent::kContinue: Continued(); break;
      case SignalEvent::kResize: Resized(); break;
    }
  }
}

void SetRedrawStep(void (*step)()) { redraw_step = step; }

void Break() {
  ScreenState& s = S();
  if (!s.broke && !Halting()) {
    s.broke = true;
    Write("^C");
    WriteLineEnd();
  }
  Halt(130);
}

void BeginDiagnostic() {
  ScreenState& s = S();
  ++s.diagnostic_depth;
  if (s.diagnostic_depth != 1 || !Diverted()) return;
  // A line begun on standard output ("Creating ...") that the diagnostic
  // completes goes with it, so the line on standard error stands on its
  // own: taken back when it has not gone out yet, else ended where it is.
  std::string begun;
  begun.swap(s.open_line);
  if (!begun.empty()) {
    if (s.buffer.size() >= begun.size()) {
      s.buffer.resize(s.buffer.size() - begun.size());
    } else {
      s.diagnostic_depth = 0;
      Emit("\n");
      s.diagnostic_depth = 1;
    }
  }
  // What stands before the diagnostic goes out first, so output and
  // errors read in order when both go to one place.
  FlushScreen();
  s.diagnostic = begun;
}

void EndDiagnostic() {
  ScreenState& s = S();
  if (s.diagnostic_depth == 0) return;
  bool diverted = Diverted();
  --s.diagnostic_depth;
  if (s.diagnostic_depth != 0 || !diverted) return;
  std::string text;
  text.swap(s.diagnostic);
  if (s.error_sink) {
    s.error_sink->append(text);
    return;
  }
  // A standard error that cannot be written loses the line; the program's
  // outcome still shows in its exit code.
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(2, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace platform
