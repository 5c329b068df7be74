#include "platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "platform/terminal.h"

namespace platform {

namespace {

volatile sig_atomic_t pending_end = 0;  // the first ending signal's number
volatile sig_atomic_t pending_break = 0;
volatile sig_atomic_t pending_suspend = 0;
volatile sig_atomic_t pending_continue = 0;
volatile sig_atomic_t pending_resize = 0;
int signal_pipe[2] = {-1, -1};
struct sigaction saved_int, saved_quit, saved_tstp;

void Wake() {
  int saved = errno;
  if (signal_pipe[1] >= 0) {
    char c = 1;
    ssize_t ignored = write(signal_pipe[1], &c, 1);
    (void)ignored;
  }
  errno = saved;
}

// A call of ReadUnlessSignalled in progress: from the check of the pending
// signals before it to its return, a break or an ending signal jumps out of
// it. Keys the read took just before the jump are lost, which a break or an
// end may do.
std::atomic<bool> in_wait{false};
pthread_t waiting_thread;
sigjmp_buf wait_jump;

// A call of WriteUnlessSignalled in progress. A write is never jumped out
// of: bytes that went out before the jump would be written again. A signal
// that comes while the write waits makes it return early (the handlers are
// installed without SA_RESTART); one that comes between the last check and
// the start of the write sets an alarm, whose signal then cuts the write
// that has begun to wait.
std::atomic<bool> in_write{false};
volatile sig_atomic_t alarm_set = 0;

void OnSignal(int sig) {
  switch (sig) {
    case SIGINT: pending_break = 1; break;
    case SIGTSTP: pending_suspend = 1; break;
    case SIGCONT: pending_continue = 1; break;
    case SIGWINCH: pending_resize = 1; break;
    default:
      if (!pending_end) pending_end = sig;
      break;
  }
  Wake();
  if (sig == SIGTSTP || sig == SIGCONT || sig == SIGWINCH) return;
  if (in_write.load()) {
    // Another thread got the signal: the writing one must see it too.
    if (!pthread_equal(pthread_self(), waiting_thread)) {
      pthread_kill(waiting_thread, sig);
    } else if (!alarm_set) {
      alarm_set = 1;
      alarm(1);
    }
    return;
  }
  if (!in_wait.load()) return;
  if (pthread_equal(pthread_self(), waiting_thread)) {
    in_wait.store(false);
    siglongjmp(wait_jump, 1);
  }
  pthread_kill(waiting_thread, sig);
}

// The alarm's only work is to end the wait of a write on the writing
// thread.
void OnAlarm(int) {
  if (in_write.load() && !pthread_equal(pthread_self(), waiting_thread)) pthread_kill(waiting_thread, SIGALRM);
}

// A crash must not leave the terminal without echo either.
void OnFatalSignal(int sig) {
  LeaveKeyModeInSignalHandler();
  signal(sig, SIG_DFL);
  raise(sig);
}

void Catch(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a read that the kernel stopped for a background job
  // returns after the continue, so the key wait can take its modes back.
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signal_pipe[0] = signal_pipe[1] = -1;
  }
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) Catch(sig, OnSignal);
  Catch(SIGALRM, OnAlarm);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Catch(sig, OnFatalSignal);
  // A closed output pipe is seen as EPIPE where the output is written.
  signal(SIGPIPE, SIG_IGN);
  // A file that grows past the size limit (ulimit -f) is seen as EFBIG, a
  // full disk, where it is written: the program cleans up and reports it
  // rather than being killed in the middle of a file.
  signal(SIGXFSZ, SIG_IGN);
}

PendingSignal TakeSignal() {
  if (pending_end) return {SignalEvent::kEnd, 128 + pending_end};
  if (pending_break) {
    pending_break = 0;
    return {SignalEvent::kBreak, 130};
  }
  if (pending_suspend) {
    pending_suspend = 0;
    return {SignalEvent::kSuspend, 0};
  }
  if (pending_continue) {
    pending_continue = 0;
    return {SignalEvent::kContinue, 0};
  }
  if (pending_resize) {
    pending_resize = 0;
    return {SignalEvent::kResize, 0};
  }
  return {};
}

long ReadUnlessSignalled(int fd, void* buffer, std::size_t size) {
  if (sigsetjmp(wait_jump, 1) != 0) {
    errno = EINTR;
    return -1;
  }
  waiting_thread = pthread_self();
  in_wait.store(true);
  if (pending_end || pending_break) {
    in_wait.store(false);
    errno = EINTR;
    return -1;
  }
  long result = static_cast<long>(read(fd, buffer, size));
  int saved = errno;
  in_wait.store(false);
  errno = saved;
  return result;
}

long WriteUnlessSignalled(int fd, const void* buffer, std::size_t size) {
  waiting_thread = pthread_self();
  in_write.store(true);
  long result = -1;
  int saved = EINTR;
  if (!pending_end && !pending_break) {
    result = static_cast<long>(write(fd, buffer, size));
    saved = errno;
  }
  in_write.store(false);
  if (alarm_set) {
    alarm(0);
    alarm_set = 0;
  }
  errno = saved;
  return result;
}

// Asked at every check point, so each thread works its answer out once
// instead of making two system calls per check. A child made by fork keeps
// the forking thread's answer; only the main thread forks.
bool OnMainThread() {
  thread_local const bool main_thread = syscall(SYS_gettid) == getpid();
  return main_thread;
}

int SignalFd() { return signal_pipe[0]; }

void DrainSignalFd() {
  char drain[16];
  if (signal_pipe[0] >= 0)
    while (read(signal_pipe[0], drain, sizeof drain) > 0) {}
}

void StopForSuspend() {
  // The stop itself is the default action of SIGTSTP; the handler comes back
  // once the program runs again.
  signal(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  Catch(SIGTSTP, OnSignal);
  pending_continue = 0;
}

void HoldSignalsForChild() {
  struct sigaction ign = {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGINT, &ign, &saved_int);
  sigaction(SIGQUIT, &ign, &saved_quit);
  // The suspend key stops the child and this program alike, so the shell
  // gets its terminal back; both go on together after fg.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &saved_tstp);
}

void RestoreSignalsAfterChild() {
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
  sigaction(SIGTSTP, &saved_tstp, nullptr);
}

void ResetSignalsInChild() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGTSTP, SIGCONT, SIGWINCH}) signal(sig, SIG_DFL);
}

}  // namespace platform
