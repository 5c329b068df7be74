#include "platform/keyboard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/cp437.h"
#include "platform/exit_chain.h"
#include "platform/host.h"
#include "platform/keyboard_state.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace platform {

KeyboardState& Keyboard() {
  static KeyboardState state;
  return state;
}

namespace {

KeyboardState& K() { return Keyboard(); }

// Waits up to timeout_ms (-1: for ever) for an input byte. False when none
// came in time or the input has ended. A signal ends the wait for CheckBreak.
bool FillByte(int timeout_ms) {
  KeyboardState& k = K();
  if (!k.bytes.empty()) return true;
  if (k.fed || k.input_ended) return false;
  for (;;) {
    CheckBreak();
    // Taken (again) at every wait: after a suspend or a stop the program may
    // have come back to the foreground. Key mode comes before the prompt is
    // shown, so that no key typed at the prompt is echoed by the terminal.
    k.terminal = InputIsTerminal();
    bool keys = EnterKeyMode();
    FlushScreen();
    // In the background a terminal is not read for a key poll: that read
    // would stop the program.
    if (k.terminal && !keys && timeout_ms == 0) return false;
    pollfd fds[2] = {{0, POLLIN, 0}, {SignalFd(), POLLIN, 0}};
    int n = poll(fds, SignalFd() >= 0 ? 2 : 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (fds[1].revents & POLLIN) {
      DrainSignalFd();
      continue;
    }
    unsigned char buf[256];
    // A Ctrl-C empties the terminal's input: the byte poll saw may be gone
    // when the break comes between the poll and this read, which then must
    // not wait for another key.
    bool cut = !Halting() && !BreaksHeld() && OnMainThread();
    ssize_t got = cut ? ReadUnlessSignalled(0, buf, sizeof buf) : read(0, buf, sizeof buf);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      // The hang-up's signal may still be on its way: a terminal that has
      // gone ends the program as the hang-up does.
      CheckBreak();
      if (InputHungUp()) Halt(129);
      k.input_ended = true;
      return false;
    }
    k.bytes.insert(k.bytes.end(), buf, buf + got);
    return true;
  }
}

unsigned char TakeByte() {
  unsigned char b = K().bytes.front();
  K().bytes.pop_front();
  return b;
}

void Special(unsigned char scan) {
  K().pending.push_back(0);
  K().pending.push_back(scan);
}

// Scan codes of "ESC [ n ~" sequences.
unsigned char TildeScan(int n) {
  switch (n) {
    case 1: case 7: return 71;   // Home
    case 2: return 82;           // Insert
    case 3: return 83;           // Delete
    case 4: case 8: return 79;   // End
    case 5: return 73;           // PgUp
    case 6: return 81;           // PgDn
    case 11: return 59; case 12: return 60; case 13: return 61; case 14: return 62;
    case 15: return 63; case 17: return 64; case 18: return 65; case 19: return 66;
    case 20: return 67; case 21: return 68;
    default: return 0;
  }
}

unsigned char LetterScan(unsigned char c) {
  switch (c) {
    case 'A': return 72;  // Up
    case 'B': return 80;  // Down
    case 'C': return 77;  // Right
    case 'D': return 75;  // Left
    case 'H': return 71;  // Home
    case 'F': return 79;  // End
    case 'P': return 59;  // F1 to F4 in the ESC O form
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    default: return 0;
  }
}

// An ESC has been read: a lone Escape, or the start of a key's sequence.
// A lone Escape is told apart by the short time in which no more bytes come.
void DecodeEscape() {
  constexpr int kEscapeWaitMs = 50;
  if (!FillByte(kEscapeWaitMs)) {
    K().pending.push_back(27);
    return;
  }
  unsigned char intro = K().bytes.front();
  if (intro != '[' && intro != 'O') {
    K().pending.push_back(27);
    return;
  }
  TakeByte();
  int number = 0;
  for (;;) {
    if (!FillByte(kEscapeWaitMs)) return;  // a cut-off sequence is dropped
    unsigned char c = TakeByte();
    if (c >= '0' && c <= '9') {
      number = number * 10 + (c - '0');
      if (number > 1000) number = 1000;
      continue;
    }
    if (c == ';') {
      number = 0;  // modifiers are passed over
      continue;
    }
    unsigned char scan = c == '~' ? TildeScan(number) : LetterScan(c);
    if (scan) Special(scan);
    return;  // unknown sequences are dropped whole
  }
}

// A byte of 128 or more has been read: the start of a UTF-8 character,
// whose other bytes are read with it. A character comes whole or not at all:
// bytes that form no valid character (text in another encoding, a cut-off
// sequence) are dropped, so no line input ever holds a broken character.
void DecodeUtf8(unsigned char lead) {
  KeyboardState& k = K();
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || lead < 0xC2 || lead > 0xF4) return;  // no valid lead byte: dropped
  // A terminal sends a character's bytes together; a pipe may be slower.
  constexpr int kTerminalWaitMs = 50;
  std::string sequence(1, static_cast<char>(lead));
  while (sequence.size() < length) {
    if (!FillByte(k.terminal && !k.fed ? kTerminalWaitMs : -1)) return;
    unsigned char next = k.bytes.front();
    if ((next & 0xC0) != 0x80) return;  // not a continuation: decoded on its own
    sequence += static_cast<char>(TakeByte());
  }
  if (Utf8SequenceLength(sequence, 0) != length) return;
  k.pending.insert(k.pending.end(), sequence.begin(), sequence.end());
}

void DecodeByte(unsigned char b) {
  KeyboardState& k = K();
  if (b == 27) return DecodeEscape();
  if (b >= 0x80 && !(k.terminal && !k.fed && b == EraseKey())) {
    k.last_was_cr = false;
    return DecodeUtf8(b);
  }
  if (k.terminal && !k.fed) {
    if (b == EraseKey() || b == 127) return k.pending.push_back(8);
    if (b == '\n') return k.pending.push_back(13);
    return k.pending.push_back(b);
  }
  // Plain input: LF and CR LF are Enter.
  bool after_cr = k.last_was_cr;
  k.last_was_cr = b == '\r';
  if (b == '\n') {
    if (!after_cr) k.pending.push_back(13);
    return;
  }
  k.pending.push_back(b);
}

// Decodes bytes until a key is ready; false when no byte came in time.
bool NextKey(int timeout_ms) {
  KeyboardState& k = K();
  while (k.pending.empty()) {
    if (!FillByte(timeout_ms)) return false;
    DecodeByte(TakeByte());
  }
  return true;
}

}  // namespace

bool KeyPressed() {
  CheckBreak();
  return NextKey(0);
}

unsigned char ReadKey() {
  KeyboardState& k = K();
  if (!NextKey(-1)) Break();  // the input has ended
  unsigned char key = k.pending.front();
  k.pending.pop_front();
  return key;
}

Key ReadWholeKey() {
  Key key;
  unsigned char b = ReadKey();
  if (b == 0) {
    key.scan = ReadKey();
    return key;
  }
  key.text = std::string(1, static_cast<char>(b));
  // The decoder hands out only whole, valid characters: the rest of this
  // one is waiting.
  size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  while (key.text.size() < length) key.text += static_cast<char>(ReadKey());
  return key;
}

KeyOrInput WaitForKeyOrInput(int descriptor, int timeout_ms) {
  KeyboardState& k = K();
  CheckBreak();
  // What the program has written (what it is waiting for, say) is out
  // before the wait, also into a file or pipe when no keys are read.
  FlushScreen();
  if (NextKey(0)) return KeyOrInput::kKey;  // also takes key mode on a terminal
  const long long end = host::MonotonicMs() + timeout_ms;
  for (;;) {
    long long left = end - host::MonotonicMs();
    if (left <= 0) return KeyOrInput::kTimeout;
    // A terminal is read only in key mode (not from the background); input
    // that has ended has no more keys.
    bool keyboard = !k.fed && !k.input_ended && (!k.terminal || InKeyMode());
    pollfd fds[3] = {{descriptor, POLLIN, 0}, {keyboard ? 0 : -1, POLLIN, 0}, {SignalFd(), POLLIN, 0}};
    int n = poll(fds, 3, host::RealWaitMs(left));
    if (n < 0 && errno != EINTR) return KeyOrInput::kTimeout;
    if (n <= 0) continue;
    if (fds[2].revents & POLLIN) {
      DrainSignalFd();
      CheckBreak();
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && NextKey(0)) return KeyOrInput::kKey;
    if (fds[0].revents) return KeyOrInput::kInput;
  }
}

void Delay(int ms) {
  FlushScreen();
  const long long end = host::MonotonicMs() + ms;
  for (;;) {
    CheckBreak();
    long long left = end - host::MonotonicMs();
    if (left <= 0) break;
    // A signal cuts the sleep short: it is seen, then the rest is slept.
    int real = host::RealWaitMs(left);
    timespec wait = {real / 1000, static_cast<long>(real % 1000) * 1000000L};
    if (nanosleep(&wait, nullptr) == 0) break;
    if (errno != EINTR) break;
  }
  CheckBreak();
}

}  // namespace platform
