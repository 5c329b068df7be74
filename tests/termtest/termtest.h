// Terminal-level test helper: runs a program on a pseudo-terminal, types keys
// into it and reads the screen back through libvterm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

struct VTerm;
struct VTermScreen;

namespace termtest {

// Colour values in Cell::fg / Cell::bg.
//   0..7   SGR 30-37 / 40-47 in ANSI order (black, red, green, yellow, blue,
//          magenta, cyan, white)
//   8..15  SGR 90-97 / 100-107, same order
//   16..255 xterm 256-colour palette (38;5;N)
constexpr int kDefaultColor = -1;  // no colour set (SGR 0, 39, 49)
constexpr int kRgbColor = -2;      // direct colour (38;2;R;G;B)

// Converts an ANSI-order index 0..15 to the PC text-mode order used by DOS
// colour attributes (blue and red swapped: ANSI 9 bright red -> PC 12).
// Other values are returned unchanged.
int PcColor(int ansi_index);

struct Cell {
  std::string text;  // UTF-8; " " for a blank cell, "" for the right half of a wide character
  int fg = kDefaultColor;
  int bg = kDefaultColor;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class Terminal {
 public:
  explicit Terminal(int rows = 25, int cols = 80);
  ~Terminal();  // kills the child's process group if it is still running
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Starts argv[0] (a path, no PATH search) on the pty. `env` entries
  // "NAME=VALUE" are added to or override a copy of the current environment;
  // TERM is xterm-256color unless given. Returns false if the program could
  // not be executed or Start was already called.
  bool Start(const std::vector<std::string>& argv,
             const std::vector<std::string>& env = {},
             const std::string& cwd = "");

  // Writes raw bytes to the pty master, as typed keys ("\x03" is Ctrl-C,
  // "\x1b[A" the up arrow). Output is pumped meanwhile so a child that is
  // busy writing cannot deadlock us.
  void Type(std::string_view bytes);

  // Hangs the terminal up, as a modem line or a closed terminal window does:
  // the pseudo-terminal's master side is closed. Nothing more can be read or
  // typed; WaitExit still reaps the program.
  void HangUp();

  // Changes the terminal's size, as a terminal window dragged wider does: the
  // program gets SIGWINCH, and the emulator keeps what fits.
  void Resize(int rows, int cols);

  // Sends a signal to the program (SIGCONT after a Ctrl-Z, as "fg" does).
  void Signal(int sig);

  // Shows bytes on the screen as if another program had written them on the
  // terminal (the shell's "Stopped" line, say).
  void Scribble(std::string_view bytes);

  // Pumps output until `text` appears on the screen (searched in Screen(), so
  // it may span rows with '\n'). False on timeout or when the child has
  // closed the terminal without showing it.
  bool WaitForText(std::string_view text, int timeout_ms = 5000);

  // Pumps output until the child exits, reaps it and drains what it wrote.
  bool WaitExit(int timeout_ms = 5000);
  // Exit status, 128+signal if killed by a signal, -1 while not reaped.
  int exit_code() const { return exit_code_; }

  std::string Row(int row) const;  // 0-based, trailing blanks trimmed
  std::string Screen() const;      // rows joined by '\n', trailing empty rows trimmed
  Cell At(int row, int col) const;
  int CursorRow() const;
  int CursorCol() const;
  bool CursorVisible() const { return cursor_visible_; }

  // Whether the pty is in its normal cooked mode (ICANON, ECHO, ISIG, OPOST
  // set), i.e. the program restored the terminal. Meaningful after WaitExit.
  bool TerminalInNormalMode() const;

  // Every byte the program wrote, for assertions on escape sequences.
  const std::string& RawOutput() const { return raw_; }

  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  bool Pump(int timeout_ms);
  void Feed(const char* data, size_t len);
  void Drain(int timeout_ms);
  friend struct VtermCallbacks;  // libvterm callbacks in termtest.cc

  int rows_, cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool eof_ = false;  // the slave side is closed: no more output can come
  int exit_code_ = -1;
  bool cursor_visible_ = true;
  std::string raw_;
};

}  // namespace termtest
