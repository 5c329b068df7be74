// The serial line of the dialler: the operations a resident FOSSIL serial
// driver offered, on a Linux serial device.
//
// Port n is the device /dev/ttyS<n> unless the environment variable
// DRELLO_PORT_<n> names another (DRELLO_PORT_0=/dev/ttyUSB0). The line is
// locked the UUCP way, by the file LCK..<last part of the device path> in
// /var/lock (or the folder named by DRELLO_LOCKDIR) holding the process id,
// from the first touch to the end of the program. On every way out of the
// program the line is hung up (DTR dropped), closed and unlocked.
//
// Each operation keeps the driver's fixed waits: 35 ms before each character
// sent and 2000 ms after every line-control operation (line setting, DTR
// change, purge). A received character is taken as soon as it is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The fixed waits, in milliseconds.
constexpr int kCharacterWaitMs = 35;
constexpr int kLineControlWaitMs = 2000;

// The device path of a port number.
std::string SerialDevicePath(int port);

// The lock file of a device path: <lock folder>/LCK..<last part of the path
// the device path leads to>, so a link and the device share one lock.
std::string SerialLockPath(std::string_view device);

// What PortInit found.
struct PortInitResult {
  enum Kind { kReady, kNoDevice, kLocked, kLockFailed } kind = kReady;
  std::string detail;  // the reason, for a message: the device, the lock, the error
};

// The presence check: locks and opens the port's device (once; later calls
// only report the open line). Raw line, no echo, modem lines ignored
// (CLOCAL) so the dialler can talk to the modem before it has a carrier.
PortInitResult PortInit(int port);

// True when the port's device is open.
bool PortOpen(int port);

// True when termios offers this speed (300 to 115200 bits per second).
bool SerialSpeedSupported(int32_t speed);

// The line parameter byte of a line setting: the rate code of the speed (0
// for a speed that has none), the parity ('E' even, 'O' odd, anything else
// none), the stop bits (2, else 1) and the word length (7, else 8).
uint8_t LineParameterByte(int32_t speed, char parity, int stop_bits, int word_length);

// The format the driver reads from the low five bits of the byte.
struct LineFormat {
  int data_bits;  // 5 to 8
  char parity;    // 'N', 'O' or 'E'
  int stop_bits;  // 1 or 2
};
LineFormat DecodeLineParameterByte(uint8_t byte);

// Sets speed, parity, stop bits and word length; waits 2000 ms.
void SetLine(int port, int32_t speed, char parity, int stop_bits, int word_length);

// Sends the text, waiting 35 ms before each character.
void SendText(int port, std::string_view text);

// True when a received character waits; never blocks.
bool CharWaiting(int port);

// The next received character with bit 7 cleared, without a wait.
// Only called when CharWaiting is true.
char ReceiveChar(int port);

// What ended WaitForCharOrKey.
enum class LineWait { kChar, kKey, kTimeout };

// Waits up to timeout_ms for a received character or a key, without using
// the processor meanwhile. A break ends the program during the wait, and so
// does the end of the keyboard input.
LineWait WaitForCharOrKey(int port, int timeout_ms);

// DTR low or high, each followed by 2000 ms. On a device without modem lines
// (a pseudo-terminal) DTR low is shown as the output speed 0 (the POSIX
// hang-up) and DTR high puts the speed back.
void DropDtr(int port);
void RaiseDtr(int port);
// DropDtr then RaiseDtr: the hang-up.
void PulseDtr(int port);

// Throw away what waits to be sent, or what was received; each waits 2000 ms.
void PurgeOutput(int port);
void PurgeInput(int port);

// Hangs up, closes and unlocks the line now (the exit step does the same).
void SerialRelease();

}  // namespace platform
