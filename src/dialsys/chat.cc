#include "dialsys/chat.h"

#include <algorithm>

#include "common/config.h"
#include "common/console.h"
#include "common/systems_file.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/serial.h"

namespace dialsys {

using common::Cfg;
using common::ColorWrite;
using common::Cut;
using common::NewLine;
using common::TakeSystemsField;
using common::kAtCursor;
using common::kBlack;
using common::kLightGreen;
using common::kLightMagenta;
using common::kLineEnd;
using common::kNothing;
using common::kWhite;
using common::kYellow;

namespace {

constexpr size_t kPatternCapacity = 100;
constexpr size_t kWindowCapacity = 200;
constexpr size_t kWindowKept = 51;
constexpr int16_t kShortestTimeout = 5;
constexpr unsigned char kEscape = 27;

}  // namespace

ChatPair TakeChatPair(std::string_view* rest) {
  ChatPair pair;
  if (rest->find(' ') == std::string_view::npos) {
    pair.expect = std::string(*rest);
    pair.has_send = false;
    rest->remove_prefix(rest->size());
    return pair;
  }
  pair.expect = TakeSystemsField(rest);
  size_t blank = rest->find(' ');
  pair.send = std::string(rest->substr(0, blank));
  rest->remove_prefix(blank == std::string_view::npos ? rest->size() : blank + 1);
  return pair;
}

std::string TranslateChat(int port, std::string_view word) {
  std::string text;
  bool carriage_return = true;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '\\') {
      text += word[i];
      continue;
    }
    if (++i == word.size()) break;  // a backslash at the end stands for nothing
    switch (word[i]) {
      case '\\': text += '\\'; break;
      case 'c': carriage_return = false; break;
      case 'd':
        platform::SendText(port, text);
        platform::Delay(1000);
        text.clear();
        break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 's': text += ' '; break;
      case 't': text += '\t'; break;
      default: break;  // an unknown escape is dropped whole
    }
  }
  if (carriage_return) text += '\r';
  return text;
}

bool ExpectText(int port, std::string_view pattern_in, bool verbose) {
  std::string pattern = Cut(pattern_in, kPatternCapacity);
  // Esc ends the wait: the terminal gives single keys, unechoed, from before
  // the prompt is shown.
  platform::KeyPressed();
  ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, "Expecting: \"" + pattern + "\" ", kNothing);
  if (pattern == "\"\"") return true;
  if (verbose) {
    NewLine();
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Got:", kNothing);
  }
  // A timeout below the shortest one is raised to it for this wait; the
  // configuration itself stays as read.
  const int timeout = std::max<int>(Cfg().TIMEOUT, kShortestTimeout);
  // The wait sleeps until a character or a key comes, or the time is up.
  const long long end = platform::MonotonicMs() + timeout * 1000LL;
  std::string window;
  for (;;) {
    long long left = end - platform::MonotonicMs();
    if (left <= 0) return false;
    platform::LineWait what = platform::WaitForCharOrKey(port, static_cast<int>(left));
    if (what == platform::LineWait::kKey) {
      if (platform::ReadKey() == kEscape) return false;
      continue;
    }
    if (what != platform::LineWait::kChar) continue;
    char c = platform::ReceiveChar(port);
    if (verbose) ColorWrite(kAtCursor, kAtCursor, kLightMagenta, kBlack, std::string(1, c), kNothing);
    window += c;
    if (window.size() > kWindowCapacity) window.erase(0, window.size() - kWindowKept);
    if (window.find(pattern) != std::string::npos) {
      if (verbose) NewLine();
      ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, "Got that!", kLineEnd);
      return true;
    }
  }
}

}  // namespace dialsys
