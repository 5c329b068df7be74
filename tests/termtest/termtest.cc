#include "termtest.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include <vterm.h>

extern char** environ;

namespace termtest {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

Clock::time_point Deadline(int timeout_ms) {
  return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

void AppendUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// libvterm 0.1.4 keeps SGR colours as palette indexes (30-37 -> 0-7,
// 90-97 -> 8-15, 38;5;N -> N) and flags the default colours, so no RGB
// matching is needed.
int ColorIndex(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
    return kDefaultColor;
  if (VTERM_COLOR_IS_INDEXED(&c))
    return c.indexed.idx;
  return kRgbColor;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

bool HasName(const std::vector<std::string>& env, std::string_view name) {
  for (const std::string& e : env)
    if (e.compare(0, name.size() + 1, std::string(name) + "=") == 0)
      return true;
  return false;
}

}  // namespace

int PcColor(int ansi_index) {
  if (ansi_index < 0 || ansi_index > 15)
    return ansi_index;
  // PC order is blue=1, red=4; ANSI order is red=1, blue=4: swap bits 0 and 2.
  int swapped = ansi_index & ~5;
  if (ansi_index & 1) swapped |= 4;
  if (ansi_index & 4) swapped |= 1;
  return swapped;
}

struct VtermCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<Terminal*>(user)->cursor_visible_ = val->boolean;
    return 1;
  }
  // Replies the emulator generates (cursor position reports, device
  // attributes) go back to the program, as a real terminal would send them.
  static void Output(const char* s, size_t len, void* user) {
    int fd = static_cast<Terminal*>(user)->master_;
    while (len > 0 && fd >= 0) {
      ssize_t n = write(fd, s, len);
      if (n <= 0)
        return;
      s += n;
      len -= static_cast<size_t>(n);
    }
  }
};

static const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &VtermCallbacks::SetTermProp,
    nullptr, nullptr, nullptr, nullptr,
};

Terminal::Terminal(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VtermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

Terminal::~Terminal() {
  if (pid_ > 0 && exit_code_ < 0) {
    // The child is its own session and process group leader: take any
    // grandchildren down with it.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0)
    close(master_);
  vterm_free(vt_);
}

bool Terminal::Start(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env,
                     const std::string& cwd) {
  if (pid_ > 0 || master_ >= 0 || argv.empty())
    return false;

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0)
    return false;
  char slave[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, slave, sizeof slave) != 0)
    return false;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Window size and the cooked mode a login terminal starts in. Both ioctls
  // on the master act on the slave side.
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  ioctl(master_, TIOCSWINSZ, &ws);
  struct termios tio;
  if (tcgetattr(master_, &tio) == 0) {
    tio.c_iflag |= ICRNL;
    tio.c_oflag |= OPOST | ONLCR;
    tio.c_lflag |= ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    tcsetattr(master_, TCSANOW, &tio);
  }

  // Build argv and envp before fork: the child may only call
  // async-signal-safe functions.
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    // The runner's TERM describes another terminal; inherited LINES and
    // COLUMNS would contradict the pty size.
    if (name == "TERM" || name == "LINES" || name == "COLUMNS" || HasName(env, name))
      continue;
    envs.emplace_back(entry);
  }
  envs.insert(envs.end(), env.begin(), env.end());
  if (!HasName(env, "TERM"))
    envs.push_back("TERM=xterm-256color");
  std::vector<char*> envp, args;
  for (std::string& e : envs)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child reports a failed exec through this close-on-exec pipe.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
    return false;

  pid_ = fork();
  if (pid_ < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid_ == 0) {
    // Undo what a test runner may have changed about signal handling.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGHUP, SIGCHLD, SIGTSTP})
      signal(sig, SIG_DFL);
    int err = 0;
    int fd = -1;
    if (setsid() < 0 || (fd = open(slave, O_RDWR)) < 0 ||
        ioctl(fd, TIOCSCTTY, 0) < 0 || dup2(fd, 0) < 0 || dup2(fd, 1) < 0 ||
        dup2(fd, 2) < 0 || (!cwd.empty() && chdir(cwd.c_str()) != 0)) {
      err = errno;
    } else {
      if (fd > 2)
        close(fd);
      execve(args[0], args.data(), envp.data());
      err = errno;
    }
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n > 0) {
    waitpid(pid_, nullptr, 0);
    exit_code_ = 127;
    return false;
  }
  return true;
}

void Terminal::Feed(const char* data, size_t len) {
  raw_.append(data, len);
  vterm_input_write(vt_, data, len);
}

// Waits up to timeout_ms for output and feeds everything available to the
// emulator. Returns false once the slave side is closed for good.
bool Terminal::Pump(int timeout_ms) {
  if (master_ < 0 || eof_)
    return false;
  struct pollfd p = {master_, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r <= 0)
    return true;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      Feed(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN)
      return true;
    // EIO (Linux) or 0: every slave descriptor is closed.
    eof_ = true;
    return false;
  }
}

void Terminal::HangUp() {
  if (master_ < 0)
    return;
  close(master_);
  master_ = -1;
  eof_ = true;
}

void Terminal::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  if (master_ < 0)
    return;
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void Terminal::Signal(int sig) {
  if (pid_ > 0 && exit_code_ < 0)
    kill(pid_, sig);
}

void Terminal::Scribble(std::string_view bytes) { Feed(bytes.data(), bytes.size()); }

void Terminal::Type(std::string_view bytes) {
  if (master_ < 0)
    return;
  auto deadline = Deadline(5000);
  while (!bytes.empty() && MsLeft(deadline) > 0) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      return;
    // Input queue full: the child may be blocked writing, so read its
    // output while waiting for room.
    struct pollfd p = {master_, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0 && !Pump(10))
      return;
  }
}

bool Terminal::WaitForText(std::string_view text, int timeout_ms) {
  auto deadline = Deadline(timeout_ms);
  for (;;) {
    if (Screen().find(text) != std::string::npos)
      return true;
    int left = MsLeft(deadline);
    if (left == 0 || !Pump(left))
      return Screen().find(text) != std::string::npos;
  }
}

// Reads what is left after the child exited: until the slave is closed, or
// until a short quiet spell if a grandchild still holds it open.
void Terminal::Drain(int timeout_ms) {
  auto deadline = Deadline(timeout_ms);
  while (!eof_ && MsLeft(deadline) > 0) {
    size_t before = raw_.size();
    if (!Pump(std::min(100, MsLeft(deadline))) || raw_.size() == before)
      break;
  }
}

bool Terminal::WaitExit(int timeout_ms) {
  if (pid_ <= 0)
    return false;
  auto deadline = Deadline(timeout_ms);
  while (exit_code_ < 0) {
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exit_code_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      break;
    }
    int left = MsLeft(deadline);
    if (left == 0)
      return false;
    // Pump in short slices so the exit is noticed even while output flows;
    // after EOF there is nothing to read, so just wait.
    if (!Pump(std::min(10, left)))
      poll(nullptr, 0, std::min(10, left));
  }
  Drain(std::max(MsLeft(deadline), 200));
  return true;
}

std::string Terminal::Row(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col)
    out += At(row, col).text;
  return TrimRight(out);
}

std::string Terminal::Screen() const {
  std::string out;
  for (int row = 0; row < rows_; ++row) {
    if (row > 0)
      out += '\n';
    out += Row(row);
  }
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

Cell Terminal::At(int row, int col) const {
  Cell cell;
  VTermScreenCell c;
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row, col}, &c))
    return cell;
  // The right half of a wide character holds (uint32_t)-1.
  if (c.chars[0] == 0)
    cell.text.push_back(' ');
  else if (c.chars[0] != static_cast<uint32_t>(-1))
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
      AppendUtf8(&cell.text, c.chars[i]);
  cell.fg = ColorIndex(c.fg);
  cell.bg = ColorIndex(c.bg);
  cell.bold = c.attrs.bold;
  cell.blink = c.attrs.blink;
  cell.reverse = c.attrs.reverse;
  return cell;
}

int Terminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int Terminal::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

bool Terminal::TerminalInNormalMode() const {
  struct termios tio;
  if (master_ < 0 || tcgetattr(master_, &tio) != 0)
    return false;
  const tcflag_t lflags = ICANON | ECHO | ISIG;
  return (tio.c_lflag & lflags) == lflags && (tio.c_oflag & OPOST);
}

}  // namespace termtest
