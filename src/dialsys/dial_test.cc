/*
 * Covers the parts of a call that need no modem: the speed field, the password prompt check, and
 * the ways CallSystem gives up before it opens the line. The fixture points the library folder,
 * the port device and the lock folder into a temporary directory. Failures are then checked by
 * their exact screen text and by the lock folder staying empty.
 */
#include "dialsys/dial.h"

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "common/paths.h"
#include "support/config_values.h"
#include "support/test_support.h"

namespace dialsys {

using common::Config;
using common::StartPaths;

namespace {

using testsupport::CapturedScreen;
using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(LineSpeeds, EveryTermiosSpeedFrom300To115200) {
  struct Case {
    const char* field;
    bool ok;
    int32_t speed;
  } cases[] = {
      {"300", true, 300},     {"1200", true, 1200},     {"2400", true, 2400},
      {"9600", true, 9600},   {"19200", true, 19200},   {"38400", true, 38400},
      {"57600", true, 57600}, {"115200", true, 115200}, {"600", true, 600},
      {"110", false, 0},      {"230400", false, 0},     {"2401", false, 0},
      {"HAYES", false, 0},    {"", false, 0},           {"-2400", false, 0},
  };
  for (const Case& c : cases) {
    int32_t speed = 0;
    EXPECT_EQ(LineSpeed(c.field, &speed), c.ok) << c.field;
    // The number is compared only on success, because a refused field may have stored one: 230400
    // is read first and then rejected as an unsupported speed.
    if (c.ok) {
      EXPECT_EQ(speed, c.speed) << c.field;
    }
  }
}

// The match is on the last seven characters. "password: " ends in a blank, so its tail is "sword:
// " and fails; "sword:" has six characters and is refused by the length check before the substring
// is taken.
TEST(ChatSecrets, TheWordAfterAPasswordPromptIsHidden) {
  struct Case {
    const char* expect;
    bool secret;
  } cases[] = {
      {"ssword:", true}, {"Password:", true}, {"PASSWORD:", true}, {"ogin:", false},
      {"ssword", false}, {"sword:", false},   {"", false},         {"password: ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AsksForPassword(c.expect), c.secret) << c.expect;
}

// The call's failures before the line is touched: no lock is taken.
class CallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPaths();
    SetConfig(&Config::LIBDIR, dir_ / "lib");
    SetConfig(&Config::PORT, 0);
  }
  std::string Call(const std::string& name) {
    CapturedScreen screen;
    EXPECT_FALSE(CallSystem(name, false));
    EXPECT_TRUE(dir_.Names("locks").empty()) << "the line was touched";
    return screen.Text();
  }
  TempDir dir_;
  ScopedEnv port_{"DRELLO_PORT_0", (dir_ / "no-such-device").c_str()};
  ScopedEnv locks_{"DRELLO_LOCKDIR", (dir_ / "locks").c_str()};
};

TEST_F(CallTest, FailuresBeforeTheLineIsTouched) {
  dir_.MakeDir("locks");
  // The leading newline is written before the file is looked for. "Pollsys: " comes only after a
  // successful open, so it is absent here.
  EXPECT_EQ(Call("foo"), "\nError: No L.sys file in \"" + dir_.path() + "/lib/uucp/L.sys\"\n");
  dir_.WriteFile("lib/uucp/L.sys",
                 "# neighbours\n"
                 "Foo Any HAYES 2400 ATDT1 ogin: x\n"
                 "twosp Any  HAYES 2400 ATDT1\n"
                 "fast Any HAYES 230400 ATDT1\n"
                 "foobarbaz Any HAYES 2400 ATDT1\n");
  // Names in L.sys are compared with the lower-cased name asked for.
  EXPECT_EQ(Call("FOO"), "\nPollsys: Error: No L.sys entry for \"foo\"\n");
  // The double blank counts as an empty field, which moves HAYES into the place of the speed.
  EXPECT_EQ(Call("TwoSp"), "\nPollsys: Calling twosp\nError: bad baud descriptor: HAYES\n");
  // DialSystem checks the speed before it opens the line, so this failure takes no lock either.
  EXPECT_EQ(Call("fast"), "\nPollsys: Calling fast\nError: bad baud descriptor: 230400\n");
  // Names are compared whole: the first eight characters of foobarbaz do not find it.
  EXPECT_EQ(Call("foobarba"), "\nPollsys: Error: No L.sys entry for \"foobarba\"\n");
}

}  // namespace

}  // namespace dialsys
