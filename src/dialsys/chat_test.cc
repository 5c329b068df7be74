#include "dialsys/chat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/config.h"
#include "dialsys/dial.h"
#include "fakes/platform_fakes.h"
#include "platform/keyboard.h"
#include "platform/serial.h"
#include "support/config_values.h"
#include "support/test_support.h"

namespace dialsys {

using common::Cfg;
using common::Config;

namespace {

using testsupport::CapturedScreen;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// The line is a pseudo-terminal; the test plays the remote side on its
// master. The line's waits run 35 times faster (a character wait is 1 ms).
class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    port_env_.emplace("DRELLO_PORT_0", ptsname(master_));
    fakes::SpeedUpWaits(35);
    fakes::FeedKeys("");
    ASSERT_EQ(platform::PortInit(0).kind, platform::PortInitResult::kReady);
    SetConfig(&Config::TIMEOUT, 30);
  }
  void TearDown() override {
    platform::SerialRelease();
    fakes::SpeedUpWaits(1);
    close(master_);
  }
  // What the dialler has sent so far.
  std::string Sent() {
    std::string got;
    char buf[256];
    pollfd p = {master_, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    return got;
  }
  void Peer(const std::string& text) { ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size())); }

  int master_ = -1;
  TempDir locks_;
  ScopedEnv lock_env_{"DRELLO_LOCKDIR", locks_.path().c_str()};
  std::optional<ScopedEnv> port_env_;
};

TEST(ChatWords, TranslateChatEscapes) {
  struct Case {
    const char* word;
    const char* want;
  } cases[] = {
      {"uucp", "uucp\r"},
      {"abc\\c", "abc"},
      {"a\\cb", "ab"},
      {"\\\\", "\\\r"},
      {"a\\sb\\tc", "a b\tc\r"},
      {"\\n\\r", "\n\r\r"},
      {"x\\qy", "xy\r"},      // an unknown escape is dropped whole
      {"end\\", "end\r"},     // so is a backslash at the end
      {"\"\"", "\"\"\r"},
      {"", "\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateChat(0, c.word), c.want) << c.word;
}

TEST(ChatWords, PairsTakeTheScriptTwoWordsAtATime) {
  struct Case {
    const char* script;
    std::vector<std::string> want;  // expect|send for each pair; expect alone with nothing to send
  } cases[] = {
      {"ogin: uucp ssword: secret", {"ogin:|uucp", "ssword:|secret"}},
      // Odd: the last word is expected, and nothing is sent after it.
      {"ogin: uucp ssword:", {"ogin:|uucp", "ssword:"}},
      {"single", {"single"}},
      {"\"\" \\r\\c ogin: nuucp", {"\"\"|\\r\\c", "ogin:|nuucp"}},
      {"a  b", {"a|", "b"}},                                // two blanks: an empty send word
      {"ogin: uucp ", {"ogin:|uucp"}},
      {"ogin: <CR> word: x y", {"ogin:|<CR>", "word:|x", "y"}},
  };
  for (const Case& c : cases) {
    std::string_view rest = c.script;
    std::vector<std::string> got;
    while (!rest.empty() && got.size() < 10) {
      ChatPair p = TakeChatPair(&rest);
      got.push_back(p.has_send ? p.expect + "|" + p.send : p.expect);
    }
    EXPECT_EQ(got, c.want) << c.script;
  }
}

TEST_F(ChatTest, DelayEscapeSendsWhatIsBuiltFirst) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TranslateChat(0, "AT\\dZ"), "Z\r");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000 / 35));
  EXPECT_EQ(Sent(), "AT");
  EXPECT_EQ(TranslateChat(0, "\\dATH"), "ATH\r");
  EXPECT_EQ(Sent(), "");  // nothing built yet: nothing sent
}

TEST_F(ChatTest, ExpectFindsTheTextInsideTheWindow) {
  CapturedScreen screen;
  Peer("\r\nwelcome\r\nlogin: ");
  EXPECT_TRUE(ExpectText(0, "ogin:", false));
  EXPECT_EQ(screen.Take(), "Expecting: \"ogin:\" Got that!\n");
  // Case matters.
  SetConfig(&Config::TIMEOUT, 5);
  Peer("LOGIN:");
  EXPECT_FALSE(ExpectText(0, "ogin:", false));
}

TEST_F(ChatTest, VerboseShowsWhatArrives) {
  CapturedScreen screen;
  Peer("OK CONNECT 2400");
  EXPECT_TRUE(ExpectText(0, "CONNECT", true));
  EXPECT_EQ(screen.Take(), "Expecting: \"CONNECT\" \nGot:OK CONNECT\nGot that!\n");
}

TEST_F(ChatTest, WindowKeepsItsNewest51CharactersWhenItPasses200) {
  // A 10-character word that arrives just before and across the cut lies
  // within the newest 51 characters and is found. The waits are long enough
  // for every character to arrive even on a busy machine.
  SetConfig(&Config::TIMEOUT, 100);
  Peer(std::string(192, '.') + "0123456789");
  EXPECT_TRUE(ExpectText(0, "0123456789", false));
  Sent();
  // A 70-character word that begins before the newest 51 characters at the
  // cut loses its beginning and is never seen whole.
  std::string word(70, 'w');
  word[0] = 'A';
  Peer(std::string(140, '.') + word);
  EXPECT_FALSE(ExpectText(0, word, false));
}

TEST_F(ChatTest, EmptyPatternTakesTheFirstCharacterAndQuotesNeedNone) {
  CapturedScreen screen;
  EXPECT_TRUE(ExpectText(0, "\"\"", true));
  EXPECT_EQ(screen.Take(), "Expecting: \"\"\"\" ");
  Peer("x");
  EXPECT_TRUE(ExpectText(0, "", false));
}

TEST_F(ChatTest, TimeoutBelowFiveIsRaisedToFive) {
  SetConfig(&Config::TIMEOUT, 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ExpectText(0, "never", false));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(Cfg().TIMEOUT, 1) << "the configuration stays as read";
  EXPECT_GT(took, std::chrono::milliseconds(4000 / 35)) << "longer than the 1 second configured";
  EXPECT_LT(took, std::chrono::milliseconds(5000));
}

TEST_F(ChatTest, TimeoutEndsAWaitEvenWhileTextKeepsComing) {
  SetConfig(&Config::TIMEOUT, 5);
  Peer(std::string(400, '.'));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ExpectText(0, "never", false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

// Receiving keeps up with the line: a login banner of 1,200 characters
// (which the line brings in well under the timeout) does not hide the
// prompt after it.
TEST_F(ChatTest, ALongBannerDoesNotHideThePrompt) {
  SetConfig(&Config::TIMEOUT, 5);
  std::string banner;
  while (banner.size() < 1200) banner += "Welcome to ferret, a site of the network. ";
  Peer(banner + "\r\nlogin: ");
  EXPECT_TRUE(ExpectText(0, "ogin:", false));
}

// A modem that keeps talking does not hold the modem echo of -x1 for ever:
// the echo shows a bounded part of it, and Esc ends it at once.
TEST_F(ChatTest, TheModemEchoIsBoundedAndEscEndsIt) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc pressed" : "no key");
    std::atomic<bool> stop{false};
    std::atomic<size_t> written{0};
    std::thread talker([&] {
      std::string chunk(256, 'x');
      while (!stop && written < 200000) {
        pollfd p = {master_, POLLOUT, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        ssize_t n = write(master_, chunk.data(), chunk.size());
        if (n > 0) written += static_cast<size_t>(n);
      }
    });
    fakes::FeedKeys(escape ? "\x1b" : "");
    SetConfig(&Config::OINIT, "ATE1");
    std::string shown;
    {
      CapturedScreen screen;
      ResetModem(0, 9600, "DIRECT", true);
      shown = screen.Text();
    }
    bool still_talking = written < 200000;
    stop = true;
    talker.join();
    EXPECT_TRUE(still_talking) << "the echo lasted until the modem stopped";
    size_t echoed = static_cast<size_t>(std::count(shown.begin(), shown.end(), 'x'));
    EXPECT_LE(echoed, 2048u);
    if (escape) {
      EXPECT_EQ(echoed, 0u);
    }
    Sent();
  }
  SetConfig(&Config::OINIT, "");
}

TEST_F(ChatTest, EscapeEndsTheWaitOtherKeysDoNot) {
  fakes::FeedKeys("ab\x1b");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ExpectText(0, "never", false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  fakes::FeedKeys("q");
  Peer("then it came");
  EXPECT_TRUE(ExpectText(0, "came", false));
}

}  // namespace

}  // namespace dialsys
