#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// The number of code points in valid UTF-8 text; -1 when it is not valid.
int CodePoints(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return -1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    i += n;
  }
  return count;
}

// True when the text holds a byte or code point that a terminal takes as
// a control: ESC, another C0 control but BEL, BS, LF, CR, DEL, or a C1
// control (U+0080 to U+009F, as UTF-8 "\xC2\x80" to "\xC2\x9F").
bool DrivesTerminal(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 32 && b != 7 && b != 8 && b != 10 && b != 13) return true;
    if (b == 127) return true;
    if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;
  }
  return false;
}

TEST(Cp437Test, EveryGlyphIsOnePrintableCodePoint) {
  for (int b = 0; b < 256; ++b) {
    std::string_view g = Cp437Glyph(static_cast<unsigned char>(b));
    EXPECT_EQ(CodePoints(g), 1) << b;
    EXPECT_FALSE(DrivesTerminal(g)) << b;
    if (b >= 32 && b < 127) {
      EXPECT_EQ(g, std::string(1, static_cast<char>(b)));
    }
  }
}

TEST(Cp437Test, ScreenTextDrawsBytesAsThePcScreen) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"\x1b[2J", "←[2J"},
      {"\xc4\xc4", "──"},
      {"\xda\xc4", "┌─"},
      {"\xc4\xbf", "Ŀ"},                   // bytes that form UTF-8 are taken as UTF-8
      {"\x01\x7f", "☺⌂"},
      {"\x07\x08\n\r", "\x07\x08\n\r"},     // BEL, BS, LF, CR keep their meaning
      {"\t\x0c", "○♀"},                     // other controls are glyphs
      {"caf\xc3\xa9", "caf\xc3\xa9"},       // UTF-8 é stands for itself
      {"\xe2\x94\x8c", "\xe2\x94\x8c"},     // UTF-8 ┌
      {"caf\x82", "café"},                  // code page 437 é
      {"\xc3", "├"},                        // a cut-off UTF-8 sequence
      {"\xc3(", "├("},
      {"\xc2\x9b" "2J", "┬¢2J"},            // UTF-8 of the C1 CSI is not let through
      {"\x9b" "2J", "¢2J"},                 // nor the raw C1 byte
      {"\xc0\xaf", "└»"},                   // overlong form
      {"\xed\xa0\x80", "φáÇ"},              // a UTF-16 surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenText(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Cp437Test, ScreenTextNeverLetsAControlThrough) {
  // Every byte alone and every pair, which covers every 2-byte UTF-8 form.
  for (int a = 0; a < 256; ++a) {
    std::string one(1, static_cast<char>(a));
    EXPECT_FALSE(DrivesTerminal(ScreenText(one))) << a;
    for (int b = 0; b < 256; ++b) {
      std::string two = one + static_cast<char>(b);
      std::string shown = ScreenText(two);
      ASSERT_FALSE(DrivesTerminal(shown)) << a << " " << b;
      ASSERT_GE(CodePoints(shown), 1) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace platform
