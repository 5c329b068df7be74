/*
 * Checks the serial line's byte encoding, path naming, line settings, transfer, hang-up and
 * locking without real hardware. The parameter byte and the path names are tested as plain
 * functions; the other tests use a fixture that points port 0 at a pseudo-terminal and the lock
 * folder at a temporary directory. The library works on the device end, while the test writes,
 * reads and inspects settings at the master end. PortInit comes before any operation on the line,
 * and SerialRelease in the teardown lets the next test start with the line closed. Tests about
 * rival or ending programs fork children and judge them by exit status.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/platform_fakes.h"
#include "platform/exit_chain.h"
#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;


TEST(SerialLine, ParameterByteAsTheDriverTakesIt) {
  // The byte holds the rate code in bits 7 to 5, parity in 4 and 3, stop bits in 2 and word length
  // in 1 and 0. For 1200 E 2 7 that is 100 11 1 10, or 0x9E. Lower-case 'e' yields the same 0xA3
  // as 'N'.
  struct Case {
    int32_t speed;
    char parity;
    int stop, word;
    uint8_t byte;
  } cases[] = {
      {2400, 'N', 1, 8, 0xA3}, {9600, 'N', 1, 8, 0xE3}, {300, 'N', 1, 8, 0x43},
      {1200, 'E', 2, 7, 0x9E}, {4800, 'O', 1, 8, 0xCB}, {2400, 'e', 1, 8, 0xA3},
      {19200, 'N', 1, 8, 0x03},  // no rate code: the line still runs at 19200
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineParameterByte(c.speed, c.parity, c.stop, c.word), c.byte) << c.speed << c.parity;
  }
}

TEST(SerialLine, PortNamesItsDeviceAndLock) {
  ScopedEnv port3("DRELLO_PORT_3", "/dev/ttyUSB0");
  ScopedEnv port1("DRELLO_PORT_1", nullptr);
  ScopedEnv lockdir("DRELLO_LOCKDIR", nullptr);
  EXPECT_EQ(SerialDevicePath(3), "/dev/ttyUSB0");
  EXPECT_EQ(SerialDevicePath(1), "/dev/ttyS1");
  EXPECT_EQ(SerialLockPath("/dev/ttyS1"), "/var/lock/LCK..ttyS1");
  ScopedEnv mine("DRELLO_LOCKDIR", "/tmp/locks");
  EXPECT_EQ(SerialLockPath("/dev/ttyUSB0"), "/tmp/locks/LCK..ttyUSB0");
}

// A pseudo-terminal stands in for the serial device; its master is the modem.
class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    device_ = ptsname(master_);
    port_.emplace("DRELLO_PORT_0", device_.c_str());
    // The lock folder variable is already set by the member lockdir_, so this path lies inside
    // locks_.
    lock_ = SerialLockPath(device_);
    fakes::SpeedUpWaits(100);
  }
  void TearDown() override {
    // Release comes while the master is still open and before the members are destroyed, so the
    // lock folder still exists when the lock file is removed.
    SerialRelease();
    fakes::SpeedUpWaits(1);
    close(master_);
  }
  // On Linux, asking the master end returns the settings of the device end, so they can be read
  // even after the line is closed or the process that set them has ended.
  termios Settings() {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  TempDir locks_;
  // Must stay declared after locks_, because members are initialised in declaration order and this
  // one takes its path.
  ScopedEnv lockdir_{"DRELLO_LOCKDIR", locks_.path().c_str()};
  int master_ = -1;
  std::string device_, lock_;
  std::optional<ScopedEnv> port_;
};

TEST_F(SerialTest, LineSettingsForEachSpeedAndFormat) {
  ASSERT_EQ(PortInit(0).kind, PortInitResult::kReady);
  termios t = Settings();
  EXPECT_TRUE(t.c_cflag & CLOCAL) << "modem lines ignored while dialling";
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  // A pseudo-terminal keeps the speed; it forces 8 bits without parity, so
  // the format is checked as decoded from the parameter byte.
  const std::pair<int32_t, speed_t> speeds[] = {
      {300, B300}, {2400, B2400}, {9600, B9600}, {19200, B19200}, {115200, B115200}};
  for (auto [speed, code] : speeds) {
    SetLine(0, speed, 'N', 1, 8);
    t = Settings();
    EXPECT_EQ(cfgetospeed(&t), code) << speed;
    EXPECT_TRUE(t.c_cflag & CLOCAL);
  }
  struct Case {
    char parity;
    int stop, word;
    LineFormat want;
  } cases[] = {
      {'N', 1, 8, {8, 'N', 1}}, {'E', 2, 7, {7, 'E', 2}}, {'O', 1, 8, {8, 'O', 1}},
      {'n', 2, 5, {8, 'N', 2}},  // lower-case letters are no parity; only 7 gives 7 bits
  };
  for (const Case& c : cases) {
    // The rate code shares the byte but must not disturb the format: 2400 E 2 7 gives 0xBE, whose
    // low five bits 11110 decode to 7 bits, even, 2 stop bits.
    LineFormat f = DecodeLineParameterByte(LineParameterByte(2400, c.parity, c.stop, c.word));
    EXPECT_EQ(f.data_bits, c.want.data_bits) << c.parity << c.stop << c.word;
    EXPECT_EQ(f.parity, c.want.parity) << c.parity << c.stop << c.word;
    EXPECT_EQ(f.stop_bits, c.want.stop_bits) << c.parity << c.stop << c.word;
  }
}

TEST_F(SerialTest, SendReceiveAndBitSevenCleared) {
  ASSERT_EQ(PortInit(0).kind, PortInitResult::kReady);
  EXPECT_FALSE(CharWaiting(0));
  SendText(0, "AT Z\r");
  std::string sent;
  char buf[16];
  // The characters are sent one by one, so a read may return only part of the text; the loop
  // gathers until five have come or a second passes with none.
  pollfd p = {master_, POLLIN, 0};
  while (sent.size() < 5 && poll(&p, 1, 1000) == 1) sent.append(buf, read(master_, buf, sizeof buf));
  EXPECT_EQ(sent, "AT Z\r");
  // 0xE5 with bit 7 cleared is 0x65, 'e'. The hex escape stops before 'O', which is no hex digit.
  ASSERT_EQ(write(master_, "\xE5O", 2), 2);
  EXPECT_EQ(WaitForCharOrKey(0, 1000), LineWait::kChar);
  ASSERT_TRUE(CharWaiting(0));
  EXPECT_EQ(ReceiveChar(0), 'e');
  EXPECT_EQ(ReceiveChar(0), 'O');
  EXPECT_FALSE(CharWaiting(0));
  ASSERT_EQ(write(master_, "junk", 4), 4);
  // Gives the bytes time to reach the device end; any that arrived after the purge would make the
  // last check fail.
  usleep(20000);
  PurgeInput(0);
  EXPECT_FALSE(CharWaiting(0));
}

TEST_F(SerialTest, DtrLowIsSpeedZeroOnAPseudoTerminal) {
  ASSERT_EQ(PortInit(0).kind, PortInitResult::kReady);
  SetLine(0, 19200, 'N', 1, 8);
  DropDtr(0);
  termios t = Settings();
  EXPECT_EQ(cfgetospeed(&t), B0);
  RaiseDtr(0);
  t = Settings();
  EXPECT_EQ(cfgetospeed(&t), B19200);
}

TEST_F(SerialTest, LockHoldsThePidAndGoesWithTheLine) {
  ASSERT_EQ(PortInit(0).kind, PortInitResult::kReady);
  char want[16];
  snprintf(want, sizeof want, "%10d\n", getpid());
  EXPECT_EQ(locks_.ReadFile(lock_.substr(lock_.rfind('/') + 1)), want);
  SerialRelease();
  EXPECT_TRUE(locks_.Names().empty());
}

TEST_F(SerialTest, StaleLockIsTakenOverLiveOneRefused) {
  std::string name = lock_.substr(lock_.rfind('/') + 1);
  // A process that has ended.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Reaping matters: until then the ended child remains a zombie and its process id still counts
  // as existing.
  waitpid(gone, nullptr, 0);
  char text[16];
  snprintf(text, sizeof text, "%10d\n", gone);
  locks_.WriteFile(name, text);
  EXPECT_EQ(PortInit(0).kind, PortInitResult::kReady);
  SerialRelease();
  // A live one: this test's parent.
  snprintf(text, sizeof text, "%10d\n", getppid());
  locks_.WriteFile(name, text);
  PortInitResult r = PortInit(0);
  EXPECT_EQ(r.kind, PortInitResult::kLocked);
  EXPECT_NE(r.detail.find(std::to_string(getppid())), std::string::npos) << r.detail;
  EXPECT_FALSE(PortOpen(0));
  EXPECT_EQ(locks_.ReadFile(name), text) << "another's lock is left alone";
}

// A link to the device and the device's own path share one lock.
TEST_F(SerialTest, ALinkToTheDeviceTakesTheDevicesLock) {
  TempDir links;
  ASSERT_EQ(symlink(device_.c_str(), (links / "modem").c_str()), 0);
  EXPECT_EQ(SerialLockPath(links / "modem"), lock_);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  if (holder == 0) {  // another dialer has the line by the device's path
    // The child drops its own copy of the write end, or its read below would never see the pipe
    // close when the parent lets go.
    close(done[1]);
    if (PortInit(0).kind != PortInitResult::kReady) _exit(1);
    if (write(ready[1], "r", 1) != 1) _exit(2);
    char c;
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  // With the parent's copy closed, a child that fails before writing makes the read return 0
  // instead of blocking forever.
  close(ready[1]);
  close(done[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ScopedEnv link_port("DRELLO_PORT_1", (links / "modem").c_str());
  EXPECT_EQ(PortInit(1).kind, PortInitResult::kLocked) << "the line was taken twice";
  close(done[1]);
  close(ready[0]);
  waitpid(holder, nullptr, 0);
}

// Several dialers that find the same stale lock at once: exactly one of
// them gets the line, round after round.
TEST_F(SerialTest, OneDialerTakesOverAStaleLock) {
  std::string name = lock_.substr(lock_.rfind('/') + 1);
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  char text[16];
  snprintf(text, sizeof text, "%10d\n", gone);
  for (int round = 0; round < 20; ++round) {
    locks_.WriteFile(name, text);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> dialers;
    for (int i = 0; i < 6; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        close(go[1]);
        char c;
        // The pipe serves as a starting gate: nothing is ever written, so read returns 0 once
        // every copy of the write end is closed, which the parent does after forking all six.
        if (read(go[0], &c, 1) != 0) _exit(3);
        if (PortInit(0).kind != PortInitResult::kReady) _exit(1);
        // A winner that ended at once would leave the id of a dead process in the lock, and a
        // slower child could then take it over rightly, making the count 2.
        usleep(200000);  // holds the line while the others try
        _exit(0);
      }
      dialers.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // all start at once
    int took = 0;
    for (pid_t pid : dialers) {
      int status = 0;
      waitpid(pid, &status, 0);
      took += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_EQ(took, 1) << "round " << round;
  }
}

TEST_F(SerialTest, MissingDeviceLeavesNoLock) {
  ScopedEnv none("DRELLO_PORT_0", (locks_ / "ttyNONE").c_str());
  PortInitResult r = PortInit(0);
  EXPECT_EQ(r.kind, PortInitResult::kNoDevice);
  EXPECT_NE(r.detail.find("ttyNONE"), std::string::npos);
  EXPECT_TRUE(locks_.Names().empty());
}

TEST_F(SerialTest, EveryWayOutHangsUpAndUnlocks) {
  pid_t child = fork();
  if (child == 0) {
    if (PortInit(0).kind != PortInitResult::kReady) _exit(3);
    // A non-zero speed is set first, so the B0 found at the end must come from the hang-up on the
    // way out.
    SetLine(0, 2400, 'N', 1, 8);
    Halt(7);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(locks_.Names().empty());
  termios t = Settings();
  EXPECT_EQ(cfgetospeed(&t), B0) << "DTR dropped";
}

}  // namespace
}  // namespace platform
