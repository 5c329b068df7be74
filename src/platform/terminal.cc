#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

termios saved_modes = {};
termios key_modes = {};
volatile bool key_mode = false;
unsigned char erase_key = 127;

bool InForeground() { return tcgetpgrp(0) == getpgrp(); }

}  // namespace

bool InputIsTerminal() { return isatty(0) != 0; }

bool EnterKeyMode() {
  if (key_mode) return true;
  if (!InputIsTerminal() || !InForeground()) return false;
  termios found;
  if (tcgetattr(0, &found) != 0) return false;
  termios keys = found;
  // ISIG stays on: Ctrl-C, Ctrl-Z and Ctrl-\ raise their signals, which the
  // program handles at its check points even while it is busy.
  keys.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  keys.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  saved_modes = found;
  key_modes = keys;
  erase_key = found.c_cc[VERASE] != _POSIX_VDISABLE ? found.c_cc[VERASE] : 127;
  if (tcsetattr(0, TCSANOW, &keys) != 0) return false;
  key_mode = true;
  return true;
}

void LeaveKeyMode() {
  if (!key_mode) return;
  key_mode = false;
  if (!InForeground()) return;
  while (tcsetattr(0, TCSANOW, &saved_modes) != 0 && errno == EINTR) {}
}

bool InKeyMode() { return key_mode; }

void RetakeKeyMode() {
  if (key_mode && InForeground()) tcsetattr(0, TCSANOW, &key_modes);
}

unsigned char EraseKey() { return erase_key; }

bool InputHungUp() {
  // A hung-up terminal answers every request with EIO; other input answers
  // ENOTTY (or EBADF when closed).
  termios modes;
  return tcgetattr(0, &modes) != 0 && errno == EIO;
}

void LeaveKeyModeInSignalHandler() {
  if (key_mode) tcsetattr(0, TCSANOW, &saved_modes);
}

}  // namespace platform
