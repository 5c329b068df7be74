// The signals a program gets: Ctrl-C, the ending signals (SIGTERM, SIGHUP,
// SIGQUIT), the suspend key and the continue after it. A handler only notes
// what came; the program acts on it at its check points (console output, a
// key wait, a delay), where the exit chain and the terminal restore can run.
#pragma once

#include <cstddef>

namespace platform {

enum class SignalEvent {
  kNone,
  kBreak,     // Ctrl-C: ends with 130 after writing ^C
  kEnd,       // an ending signal: ends with its exit code
  kSuspend,   // the suspend key: the terminal is restored, then the program stops
  kContinue,  // the program was continued after a stop
  kResize,    // the terminal's size changed
};

struct PendingSignal {
  SignalEvent event = SignalEvent::kNone;
  int exit_code = 0;  // for kEnd: 128 + the signal's number
};

// Installs the handlers; called once by StartPlatform.
void InstallSignalHandlers();

// The most urgent signal not yet handled (ending before suspend before
// continue before resize), taken off the list; kNone when nothing came.
PendingSignal TakeSignal();

// A file descriptor that becomes readable when a signal arrives, for a wait
// that must wake up for it; DrainSignalFd empties it.
int SignalFd();
void DrainSignalFd();

// A read or write that may wait for a long time (a key, a reader of a full
// pipe): a break or an ending signal that comes before or during the call
// cuts it short, -1 with errno EINTR (a write that had put out part of its
// bytes returns their count), so the caller's check point acts on it. A
// read never waits after the signal; a write that the signal reaches just
// before it starts waits at most a second. A write never reports bytes as
// cut that went out. The result is otherwise that of read and write. Only
// for the program's main thread.
long ReadUnlessSignalled(int fd, void* buffer, std::size_t size);
long WriteUnlessSignalled(int fd, const void* buffer, std::size_t size);

// True on the program's main thread, the only one that acts on signals.
bool OnMainThread();

// Stops the program as the suspend key asks; returns when it is continued.
void StopForSuspend();

// Blocks Ctrl-C and Ctrl-\ from ending this program while a child program
// runs (the child gets them), and lets the suspend key stop both; Restore*
// takes them back.
void HoldSignalsForChild();
void RestoreSignalsAfterChild();

// A child program starts with the signals' default actions.
void ResetSignalsInChild();

}  // namespace platform
