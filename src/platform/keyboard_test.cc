#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fakes/platform_fakes.h"
#include "platform/screen.h"

namespace platform {
namespace {

using Keys = std::vector<int>;

// Every key that the fed bytes give, read while KeyPressed says one waits.
Keys KeysOf(const std::string& bytes) {
  fakes::FeedKeys(bytes);
  Keys keys;
  while (KeyPressed()) keys.push_back(ReadKey());
  return keys;
}

TEST(KeyboardTest, DecodesTerminalKeysToPcKeys) {
  struct Case {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"\x1b[A", {0, 72}},   {"\x1b[B", {0, 80}},    {"\x1b[C", {0, 77}},   {"\x1b[D", {0, 75}},
      {"\x1bOA", {0, 72}},   {"\x1bOD", {0, 75}},    {"\x1b[3~", {0, 83}},  {"\x1b[2~", {0, 82}},
      {"\x1b[1~", {0, 71}},  {"\x1b[H", {0, 71}},    {"\x1bOH", {0, 71}},   {"\x1b[7~", {0, 71}},
      {"\x1b[4~", {0, 79}},  {"\x1bOF", {0, 79}},    {"\x1b[F", {0, 79}},   {"\x1b[8~", {0, 79}},
      {"\x1b[5~", {0, 73}},  {"\x1b[6~", {0, 81}},   {"\x1bOP", {0, 59}},   {"\x1bOS", {0, 62}},
      {"\x1b[11~", {0, 59}}, {"\x1b[15~", {0, 63}},  {"\x1b[17~", {0, 64}}, {"\x1b[21~", {0, 68}},
      {"\x1b[1;5A", {0, 72}},  // modifiers are passed over
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyboardTest, PlainBytesAndLineEnds) {
  struct Case {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"aZ1 ", {'a', 'Z', '1', ' '}},
      {"\x1b", {27}},                      // a lone Escape
      {"\x1bx", {27, 'x'}},                // Escape, then a key
      {"\x1b\x1b[A", {27, 0, 72}},
      {"\n", {13}},
      {"\r", {13}},
      {"\r\n", {13}},                      // one Enter
      {"a\r\nb\n\n", {'a', 13, 'b', 13, 13}},
      {"\x08\x7f", {8, 127}},
      {"\x1b[99~q", {'q'}},                // an unknown sequence is dropped whole
      // UTF-8 characters come whole; bytes that form none are dropped.
      {"\xc3\xa9", {0xc3, 0xa9}},
      {"\xf0\x9f\x98\x80!", {0xf0, 0x9f, 0x98, 0x80, '!'}},
      {"\xe9", {}},
      {"\xe9x\xc3", {'x'}},
      {"\xc3\n", {13}},
      {"\xed\xa0\x80" "a", {'a'}},  // a surrogate is no character
      {"\xc2\x85", {}},          // nor is a C1 control
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

// A whole key: a character (one UTF-8 character whole) or a scan code.
TEST(KeyboardTest, ReadWholeKeyGivesCharactersAndScanCodes) {
  fakes::FeedKeys("\xc3\xa9\x1b[D\xf0\x9f\x98\x80" "a\x1b[3~\n");
  struct Want {
    std::string text;
    unsigned char scan;
  } wanted[] = {{"\xc3\xa9", 0}, {"", kScanLeft}, {"\xf0\x9f\x98\x80", 0}, {"a", 0}, {"", kScanDelete}, {"\r", 0}};
  for (const Want& w : wanted) {
    Key key = ReadWholeKey();
    EXPECT_EQ(key.text, w.text);
    EXPECT_EQ(key.scan, w.scan);
  }
  EXPECT_FALSE(KeyPressed());
}

TEST(KeyboardTest, KeyPressedTellsWhetherAKeyWaits) {
  fakes::FeedKeys("");
  EXPECT_FALSE(KeyPressed());
  fakes::FeedKeys("\x1b[A");
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());  // asking does not take the key
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_FALSE(KeyPressed());
}

// A wait on a line shows what was written before it, even with no keys to
// read (input from /dev/null, output into a log).
TEST(KeyboardTest, WaitForKeyOrInputShowsTheOutputFirst) {
  std::string screen;
  fakes::CaptureScreenOutput(&screen);
  fakes::FeedKeys("");
  int line[2];
  ASSERT_EQ(pipe(line), 0);
  Write("Expecting: \"login:\"");
  EXPECT_EQ(WaitForKeyOrInput(line[0], 20), KeyOrInput::kTimeout);
  EXPECT_EQ(screen, "Expecting: \"login:\"");
  fakes::CaptureScreenOutput(nullptr);
  close(line[0]);
  close(line[1]);
}

TEST(KeyboardDeathTest, TheEndOfInputWhileAKeyIsAwaitedIsABreak) {
  EXPECT_EXIT(
      {
        fakes::FeedKeys("x");
        ReadKey();
        ReadKey();
      },
      ::testing::ExitedWithCode(130), "");
}

}  // namespace
}  // namespace platform
