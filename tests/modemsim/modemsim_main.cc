// A Hayes modem and the neighbour behind it, on a pseudo-terminal, for the
// dialsys tests.
//
//   modemsim --link PATH --log FILE [--login NAME --password WORD]
//            [--connect-ms N] [--prompt-ms M] [-- PROGRAM ARGS...]
//
// PATH becomes a symbolic link to the pseudo-terminal's device, which is the
// "serial port" the dialler opens. The modem echoes what it is sent, answers
// AT commands with OK, and an ATD command with CONNECT after N ms (500).
// Then the neighbour plays a login as getty and `uucico -l` do: "login:" at
// once on connect (or M ms after it, with --prompt-ms), again on every empty
// line, and "Password:"; with the right answers it runs PROGRAM on a terminal
// of its own and relays the line to it (a UUCP slave, say), else it writes a
// greeting and idles. A prompt sent at once is gone by the time the dialler
// has let the line settle and purged it: the chat must wake the remote with a
// carriage return first (`"" <CR> ogin: ...`).
//
// The call ends when the dialler drops DTR. A pseudo-terminal has no modem
// lines, so the dialler shows a dropped DTR the POSIX way, as the output speed
// 0 in the line's settings, which this helper reads from its side every 20 ms;
// the dialler closing the line ends the call too.
//
// FILE receives one line per event: READY, AT commands, DIAL, CONNECT,
// LOGIN OK / LOGIN BAD, RUN, DONE <status>, HANGUP. When the call ends the
// program's terminal hangs up (SIGHUP), as a real line's would.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string link, log, login = "uucp", password = "secret";
  int connect_ms = 500;
  int prompt_ms = 0;
  std::vector<std::string> program;
};

FILE* log_file = nullptr;
volatile sig_atomic_t stop = 0;

void Log(const std::string& line) {
  std::fprintf(log_file, "%s\n", line.c_str());
  std::fflush(log_file);
}

long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void Put(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += n;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      usleep(1000);
    } else {
      return;
    }
  }
}

enum class State { kCommand, kDialling, kAwaitPrompt, kLogin, kPassword, kOnline, kRelay };

class Modem {
 public:
  Modem(const Options& o, int master) : o_(o), master_(master) {}

  void Run() {
    while (!stop) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {child_master_, POLLIN, 0}};
      int n = poll(fds, child_master_ >= 0 ? 2 : 1, 20);
      if (n < 0 && errno != EINTR) break;
      WatchDtr();
      if (n > 0 && (fds[0].revents & POLLIN)) {
        char buf[512];
        ssize_t got = read(master_, buf, sizeof buf);
        if (got > 0) {
          for (ssize_t i = 0; i < got; ++i) Byte(buf[i]);
        }
      } else if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR))) {
        // Nobody has the line open: a call in progress is over.
        if (state_ != State::kCommand) HangUp("HANGUP (line closed)");
        usleep(20000);
      }
      if (child_master_ >= 0 && n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[512];
        ssize_t got = read(child_master_, buf, sizeof buf);
        if (got > 0) {
          Put(master_, std::string(buf, got));
        } else {
          EndChild();
        }
      }
      if (state_ == State::kDialling && NowMs() >= connect_at_) {
        Put(master_, "\r\nCONNECT " + std::to_string(speed_) + "\r\n");
        Log("CONNECT " + std::to_string(speed_));
        state_ = State::kAwaitPrompt;
        prompt_at_ = NowMs() + o_.prompt_ms;
      }
      if (state_ == State::kAwaitPrompt && NowMs() >= prompt_at_) Prompt();
    }
    if (child_pid_ > 0) kill(child_pid_, SIGTERM);
  }

 private:
  void WatchDtr() {
    termios t;
    if (tcgetattr(master_, &t) != 0) return;
    bool low = cfgetospeed(&t) == B0;
    if (low && !dtr_low_ && state_ != State::kCommand) HangUp("HANGUP");
    if (low != dtr_low_) Log(low ? "DTR LOW" : "DTR HIGH");
    dtr_low_ = low;
  }

  void HangUp(const std::string& why) {
    Log(why);
    EndChild();
    state_ = State::kCommand;
    line_.clear();
  }

  // The line has dropped (or the program ended): as on a real line, the
  // program's terminal hangs up, which sends it SIGHUP, and it may finish
  // its work (a UUCP slave starts uuxqt after a call that a hang-up ended,
  // not after a SIGTERM). One that is still there after 5 seconds gets
  // SIGTERM, after 2 more SIGKILL.
  void EndChild() {
    if (child_master_ >= 0) close(child_master_);
    child_master_ = -1;
    if (child_pid_ > 0) {
      kill(child_pid_, SIGHUP);
      int status = 0;
      if (!WaitChild(5000, &status)) {
        kill(child_pid_, SIGTERM);
        if (!WaitChild(2000, &status)) {
          kill(child_pid_, SIGKILL);
          waitpid(child_pid_, &status, 0);
        }
      }
      Log("DONE " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
      child_pid_ = -1;
    }
    if (state_ == State::kRelay) state_ = State::kOnline;
  }

  bool WaitChild(int timeout_ms, int* status) {
    for (long end = NowMs() + timeout_ms; NowMs() < end; usleep(20000)) {
      if (waitpid(child_pid_, status, WNOHANG) == child_pid_) return true;
    }
    return waitpid(child_pid_, status, WNOHANG) == child_pid_;
  }

  void Prompt() {
    state_ = State::kLogin;
    line_.clear();
    Put(master_, "\r\nlogin: ");
  }

  void Byte(char c) {
    if (state_ == State::kRelay) return Put(child_master_, std::string(1, c));  // 8 bits
    c = static_cast<char>(c & 0x7F);
    switch (state_) {
      case State::kCommand:
        Put(master_, std::string(1, c));  // the modem echoes commands
        if (c == '\r') return Command();
        if (c != '\n') line_ += c;
        return;
      case State::kDialling:
        return;  // any character would abort the dial; the dialler sends none
      case State::kAwaitPrompt:
        if (c == '\r') Prompt();
        return;
      case State::kLogin:
      case State::kPassword:
        if (state_ == State::kLogin) Put(master_, std::string(1, c == '\r' ? '\n' : c));
        if (c == '\r' || c == '\n') return Answer();
        line_ += c;
        return;
      case State::kOnline:
        return;
      case State::kRelay:
        return;
    }
  }

  void Command() {
    std::string cmd = line_;
    line_.clear();
    std::string upper;
    for (char ch : cmd) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.rfind("AT", 0) != 0) return;
    termios t;
    tcgetattr(master_, &t);
    speed_ = SpeedOf(cfgetospeed(&t));
    if (upper.find('D') != std::string::npos && upper.rfind("ATD", 0) == 0) {
      Log("DIAL " + cmd + " " + std::to_string(speed_));
      state_ = State::kDialling;
      connect_at_ = NowMs() + o_.connect_ms;
      return;
    }
    Log("AT " + cmd);
    Put(master_, "\r\nOK\r\n");
  }

  void Answer() {
    std::string word = line_;
    line_.clear();
    if (state_ == State::kLogin) {
      if (word.empty()) return Prompt();
      login_ = word;
      state_ = State::kPassword;
      Put(master_, "Password: ");
      return;
    }
    if (login_ != o_.login || word != o_.password) {
      Log("LOGIN BAD " + login_);
      Put(master_, "\r\nLogin incorrect\r\n");
      return Prompt();
    }
    Log("LOGIN OK " + login_);
    state_ = State::kOnline;
    if (o_.program.empty()) {
      Put(master_, "\r\nWelcome to the simulated neighbour\r\n");
      return;
    }
    StartChild();
  }

  void StartChild() {
    int child_master = -1;
    pid_t pid = forkpty(&child_master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      std::vector<char*> argv;
      for (const std::string& a : o_.program) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (pid < 0) {
      Log("RUN FAILED");
      return;
    }
    termios t;
    if (tcgetattr(child_master, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(child_master, TCSANOW, &t);
    }
    Log("RUN " + o_.program[0]);
    child_pid_ = pid;
    child_master_ = child_master;
    state_ = State::kRelay;
  }

  static int SpeedOf(speed_t s) {
    struct { speed_t code; int speed; } table[] = {
        {B300, 300}, {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600},
        {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    for (auto& e : table) {
      if (e.code == s) return e.speed;
    }
    return 0;
  }

  const Options& o_;
  int master_;
  State state_ = State::kCommand;
  std::string line_, login_;
  bool dtr_low_ = false;
  long connect_at_ = 0, prompt_at_ = 0;
  int speed_ = 0;
  pid_t child_pid_ = -1;
  int child_master_ = -1;
};

void OnStop(int) { stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--link") o.link = next();
    else if (a == "--log") o.log = next();
    else if (a == "--login") o.login = next();
    else if (a == "--password") o.password = next();
    else if (a == "--connect-ms") o.connect_ms = std::atoi(next().c_str());
    else if (a == "--prompt-ms") o.prompt_ms = std::atoi(next().c_str());
    else if (a == "--") {
      for (++i; i < argc; ++i) o.program.push_back(argv[i]);
    } else {
      std::fprintf(stderr, "modemsim: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (o.link.empty() || o.log.empty()) {
    std::fprintf(stderr, "usage: modemsim --link PATH --log FILE [...] [-- PROGRAM ARGS...]\n");
    return 2;
  }
  log_file = std::fopen(o.log.c_str(), "a");
  if (!log_file) return 2;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
  std::string slave = ptsname(master);
  chmod(slave.c_str(), 0666);  // a transfer program may run as another user
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  unlink(o.link.c_str());
  if (symlink(slave.c_str(), o.link.c_str()) != 0) return 2;
  signal(SIGTERM, OnStop);
  signal(SIGINT, OnStop);
  signal(SIGPIPE, SIG_IGN);
  Log("READY " + slave);
  Modem(o, master).Run();
  unlink(o.link.c_str());
  return 0;
}
