#include "platform/exit_chain.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_error.h"
#include "platform/screen.h"

namespace platform {

ExitStep ExitProc = nullptr;
int ExitCode = 0;
void (*TerminalRestore)() = nullptr;

namespace {

volatile sig_atomic_t pending_signal = 0;
int signal_pipe[2] = {-1, -1};
bool in_halt = false;
bool in_break = false;
struct sigaction saved_int, saved_quit;

void OnSignal(int sig) {
  if (!pending_signal) pending_signal = sig;
  int saved = errno;
  if (signal_pipe[1] >= 0) {
    char c = 1;
    ssize_t ignored = write(signal_pipe[1], &c, 1);
    (void)ignored;
  }
  errno = saved;
}

// A crash must not leave the terminal in raw mode either.
void OnFatalSignal(int sig) {
  if (TerminalRestore) TerminalRestore();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void InstallSignalHandlers() {
  if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signal_pipe[0] = signal_pipe[1] = -1;
  }
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  struct sigaction fatal = {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &fatal, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int SignalFd() { return signal_pipe[0]; }

void HoldSignalsForChild() {
  struct sigaction ign = {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGINT, &ign, &saved_int);
  sigaction(SIGQUIT, &ign, &saved_quit);
}

void RestoreSignalsAfterChild() {
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
}

void Halt(int code) {
  ExitCode = code;
  if (!in_halt) in_halt = true;
  // Run what is left of the chain; a Halt from inside a step lands here again
  // and finishes the chain itself.
  while (ExitProc) {
    ExitStep step = ExitProc;
    ExitProc = nullptr;
    step();
  }
  FlushScreen();
  if (TerminalRestore) TerminalRestore();
  std::fflush(nullptr);
  _exit(ExitCode & 0xFF);
}

void RunError(int code, std::string_view file) {
  std::string line = "Runtime error " + std::to_string(code) + ": " + DosErrorName(code);
  if (!file.empty()) {
    line += " (";
    line += file;
    line += ")";
  }
  WriteLineEnd();
  Write(line);
  WriteLineEnd();
  Halt(code);
}

void Break() {
  if (!in_break) {
    in_break = true;
    Write("^C");
    WriteLineEnd();
  }
  Halt(130);
}

void CheckBreak() {
  if (!pending_signal || in_halt) return;
  int sig = pending_signal;
  pending_signal = 0;
  if (sig == SIGINT) Break();
  Halt(128 + sig);
}

}  // namespace platform
