#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace platform {

namespace {

struct LineState {
  int port = -1;
  int fd = -1;
  std::string device;
  std::string lock;          // the lock file this process holds, or empty
  speed_t speed = B9600;     // the speed to put back when DTR rises
  std::deque<char> received;  // read from the device, not yet handed out
  bool dead = false;         // the device reports a hang-up: nothing more to read
  bool exit_step_linked = false;
};

LineState& L() {
  static LineState state;
  return state;
}

void Wait(int ms) { Delay(ms); }

struct SpeedCode {
  int32_t speed;
  speed_t code;
  uint8_t rate;  // the FOSSIL rate code, bits 7-5 (0: none)
};
constexpr SpeedCode kSpeeds[] = {
    {300, B300, 0x40},   {600, B600, 0},       {1200, B1200, 0x80},  {1800, B1800, 0},
    {2400, B2400, 0xA0}, {4800, B4800, 0xC0},  {9600, B9600, 0xE0},  {19200, B19200, 0},
    {38400, B38400, 0},  {57600, B57600, 0},   {115200, B115200, 0},
};

const SpeedCode* FindSpeed(int32_t speed) {
  for (const SpeedCode& s : kSpeeds) {
    if (s.speed == speed) return &s;
  }
  return nullptr;
}

std::string LockFolder() {
  std::string folder = GetEnv("DRELLO_LOCKDIR");
  return folder.empty() ? "/var/lock" : folder;
}

// The process id a lock file names: ten characters in ASCII, or the old
// binary form of four bytes. 0 when the file holds neither.
pid_t LockOwner(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[32] = {};
  ssize_t got = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (got == 4 && (buf[0] < '0' || buf[0] > '9') && buf[0] != ' ') {
    int32_t binary;
    std::memcpy(&binary, buf, 4);
    return binary > 0 ? binary : 0;
  }
  long pid = 0;
  if (got <= 0 || std::sscanf(buf, "%ld", &pid) != 1 || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Removes a lock whose process is gone. Two dialers may find the same stale
// lock: each holds the flock of the lock file while it looks, and removes it
// only when the name still leads to that same file and its process is still
// gone. The second one then finds the name on the first one's new lock (or
// on nothing) and leaves it, so it can never remove a live lock.
void RemoveStaleLock(const std::string& lock) {
  int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened, named;
  if (flock(fd, LOCK_EX) == 0 && fstat(fd, &opened) == 0 && lstat(lock.c_str(), &named) == 0 &&
      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
    pid_t owner = LockOwner(lock);
    if (owner != getpid() && !(owner > 0 && ProcessAlive(owner))) unlink(lock.c_str());
  }
  close(fd);
}

// Takes the UUCP lock of the device: a file made under a private name and
// linked to the lock name, so two dialers can never both think they own it.
// A lock whose process is gone is removed.
PortInitResult TakeLock(const std::string& lock) {
  std::string folder = lock.substr(0, lock.rfind('/'));
  char text[16];
  std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  std::string temp = folder + "/LTMP." + std::to_string(getpid());
  for (int attempt = 0; attempt < 3; ++attempt) {
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return {PortInitResult::kLockFailed, lock + ": " + std::strerror(errno)};
    bool written = write(fd, text, 11) == 11;
    fchmod(fd, 0644);
    if (close(fd) != 0) written = false;
    if (!written) {
      int e = errno;
      unlink(temp.c_str());
      return {PortInitResult::kLockFailed, lock + ": " + std::strerror(e)};
    }
    int rc = link(temp.c_str(), lock.c_str());
    int e = errno;
    unlink(temp.c_str());
    if (rc == 0) {
      // Linked: the lock is this process's unless another took it over in
      // between (it never removes a live one, see below).
      if (LockOwner(lock) == getpid()) return {};
      continue;
    }
    if (e != EEXIST) return {PortInitResult::kLockFailed, lock + ": " + std::strerror(e)};
    pid_t owner = LockOwner(lock);
    if (owner == getpid()) return {};
    if (owner > 0 && ProcessAlive(owner)) {
      return {PortInitResult::kLocked, lock + " (process " + std::to_string(owner) + ")"};
    }
    RemoveStaleLock(lock);
  }
  return {PortInitResult::kLockFailed, lock + ": cannot be taken over"};
}

void ModemLines(int request) {
  int bits = TIOCM_DTR;
  ioctl(L().fd, request, &bits);  // a pseudo-terminal has no modem lines
}

void SetOutputSpeed(speed_t speed) {
  termios t;
  if (tcgetattr(L().fd, &t) != 0) return;
  cfsetospeed(&t, speed);
  cfsetispeed(&t, speed == B0 ? B0 : speed);
  tcsetattr(L().fd, TCSANOW, &t);
}

// The exit step: every way out of the program hangs the line up.
void LinkExitStep() {
  LineState& l = L();
  if (l.exit_step_linked) return;
  AddExitStep(SerialRelease);
  l.exit_step_linked = true;
}

// Reads what the device has, without waiting.
void ReadAvailable() {
  LineState& l = L();
  if (l.fd < 0 || l.dead) return;
  char buf[256];
  for (;;) {
    ssize_t got = read(l.fd, buf, sizeof buf);
    if (got > 0) {
      l.received.insert(l.received.end(), buf, buf + got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || (got < 0 && errno != EAGAIN)) l.dead = true;
    return;
  }
}

}  // namespace

std::string SerialDevicePath(int port) {
  std::string name = "DRELLO_PORT_" + std::to_string(port);
  std::string device = GetEnv(name.c_str());
  return device.empty() ? "/dev/ttyS" + std::to_string(port) : device;
}

std::string SerialLockPath(std::string_view device) {
  // Named after the device the path leads to: a link to the device and the
  // device's own path must share one lock.
  std::string path(device);
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    free(real);
  }
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return LockFolder() + "/LCK.." + last;
}

PortInitResult PortInit(int port) {
  LineState& l = L();
  if (l.fd >= 0) return {};
  std::string device = SerialDevicePath(port);
  std::string lock = SerialLockPath(device);
  LinkExitStep();
  PortInitResult taken = TakeLock(lock);
  if (taken.kind != PortInitResult::kReady) return taken;
  l.lock = lock;
  // Not waiting for a carrier to open; the modem lines are ignored (CLOCAL)
  // for as long as the dialler has the line, so the hang-up command can
  // still be written after the carrier has gone.
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios t;
  if (fd < 0 || tcgetattr(fd, &t) != 0) {
    std::string reason = device + ": " + std::strerror(fd < 0 ? errno : ENOTTY);
    if (fd >= 0) close(fd);
    SerialRelease();
    return {PortInitResult::kNoDevice, reason};
  }
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD | HUPCL;
  t.c_cflag &= ~CRTSCTS;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
  l.port = port;
  l.fd = fd;
  l.device = device;
  l.speed = cfgetospeed(&t) == B0 ? B9600 : cfgetospeed(&t);
  l.received.clear();
  l.dead = false;
  return {};
}

bool PortOpen(int port) { return L().fd >= 0 && L().port == port; }

bool SerialSpeedSupported(int32_t speed) { return FindSpeed(speed) != nullptr; }

uint8_t LineParameterByte(int32_t speed, char parity, int stop_bits, int word_length) {
  const SpeedCode* s = FindSpeed(speed);
  uint8_t byte = s ? s->rate : 0;
  if (parity == 'E') byte += 0x18;
  if (parity == 'O') byte += 0x08;
  if (stop_bits == 2) byte += 0x04;
  byte += word_length == 7 ? 0x02 : 0x03;
  return byte;
}

LineFormat DecodeLineParameterByte(uint8_t byte) {
  LineFormat f;
  f.data_bits = 5 + (byte & 0x03);
  f.stop_bits = (byte & 0x04) ? 2 : 1;
  f.parity = (byte & 0x18) == 0x18 ? 'E' : (byte & 0x08) ? 'O' : 'N';
  return f;
}

void SetLine(int port, int32_t speed, char parity, int stop_bits, int word_length) {
  LineState& l = L();
  uint8_t byte = LineParameterByte(speed, parity, stop_bits, word_length);
  termios t;
  if (l.fd >= 0 && tcgetattr(l.fd, &t) == 0) {
    LineFormat f = DecodeLineParameterByte(byte);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
    t.c_cflag |= kSizes[f.data_bits - 5];
    if (f.stop_bits == 2) t.c_cflag |= CSTOPB;
    if (f.parity != 'N') t.c_cflag |= PARENB;
    if (f.parity == 'O') t.c_cflag |= PARODD;
    if (const SpeedCode* s = FindSpeed(speed)) {
      cfsetospeed(&t, s->code);
      cfsetispeed(&t, s->code);
      l.speed = s->code;
    }
    tcsetattr(l.fd, TCSANOW, &t);
  }
  Wait(kLineControlWaitMs);
}

void SendText(int port, std::string_view text) {
  LineState& l = L();
  for (char c : text) {
    Wait(kCharacterWaitMs);
    if (l.fd < 0) continue;
    for (;;) {
      ssize_t put = write(l.fd, &c, 1);
      if (put == 1) break;
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno == EAGAIN) {
        pollfd p = {l.fd, POLLOUT, 0};
        poll(&p, 1, 100);
        CheckBreak();
        continue;
      }
      break;  // a character the line cannot take is lost, as with the driver
    }
  }
}

bool CharWaiting(int port) {
  LineState& l = L();
  if (l.received.empty()) ReadAvailable();
  return !l.received.empty();
}

char ReceiveChar(int port) {
  LineState& l = L();
  if (l.received.empty()) ReadAvailable();
  char c = 0;
  if (!l.received.empty()) {
    c = static_cast<char>(l.received.front() & 0x7F);
    l.received.pop_front();
  }
  // No wait after it: receiving keeps up with the line (a long login
  // banner arrives faster than one character each 35 ms).
  return c;
}

LineWait WaitForCharOrKey(int port, int timeout_ms) {
  LineState& l = L();
  if (CharWaiting(port)) return LineWait::kChar;
  int fd = l.fd >= 0 && !l.dead ? l.fd : -1;
  switch (WaitForKeyOrInput(fd, timeout_ms)) {
    case KeyOrInput::kKey:
      return LineWait::kKey;
    case KeyOrInput::kInput:
      return CharWaiting(port) ? LineWait::kChar : LineWait::kTimeout;
    default:
      return LineWait::kTimeout;
  }
}

void DropDtr(int port) {
  if (L().fd >= 0) {
    ModemLines(TIOCMBIC);
    SetOutputSpeed(B0);
  }
  Wait(kLineControlWaitMs);
}

void RaiseDtr(int port) {
  if (L().fd >= 0) {
    SetOutputSpeed(L().speed);
    ModemLines(TIOCMBIS);
  }
  Wait(kLineControlWaitMs);
}

void PulseDtr(int port) {
  DropDtr(port);
  RaiseDtr(port);
}

void PurgeOutput(int port) {
  if (L().fd >= 0) tcflush(L().fd, TCOFLUSH);
  Wait(kLineControlWaitMs);
}

void PurgeInput(int port) {
  LineState& l = L();
  if (l.fd >= 0) tcflush(l.fd, TCIFLUSH);
  l.received.clear();
  Wait(kLineControlWaitMs);
}

void SerialRelease() {
  LineState& l = L();
  if (l.fd >= 0) {
    // DTR stays low after the close (HUPCL): the modem hangs up and stays so.
    ModemLines(TIOCMBIC);
    SetOutputSpeed(B0);
    tcflush(l.fd, TCIOFLUSH);
    close(l.fd);
    l.fd = -1;
  }
  if (!l.lock.empty()) {
    if (LockOwner(l.lock) == getpid()) unlink(l.lock.c_str());
    l.lock.clear();
  }
  l.received.clear();
  l.port = -1;
}


}  // namespace platform
