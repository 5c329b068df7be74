#include "common/utf8.h"

#include <gtest/gtest.h>

namespace common {

namespace {

// "日" (3 bytes, 2 columns), "é" (2 bytes, 1 column), "😀" (4 bytes, 2
// columns), a combining acute accent (2 bytes, no column).
const std::string kWide = "\xe6\x97\xa5", kE = "\xc3\xa9", kEmoji = "\xf0\x9f\x98\x80", kAcute = "\xcc\x81";

TEST(Utf8, ColumnsOfCharacters) {
  struct Case {
    std::string text;
    size_t columns;
  } cases[] = {
      {"abc", 3},          {kE, 1},           {kWide, 2},          {kEmoji, 2},
      {"e" + kAcute, 1},   {"\xe9", 1},       {"\xc3", 1},         {"a" + kWide + kE, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(TextColumns(c.text), c.columns) << c.text;
}

TEST(Utf8, CutsNeverSplitACharacter) {
  struct Case {
    std::string text;
    size_t limit;
    std::string columns_cut, bytes_cut;
  } cases[] = {
      {"abcdef", 4, "abcd", "abcd"},
      {"ab" + kWide + "c", 3, "ab", "ab"},           // the wide character would take columns 3 and 4
      {"ab" + kWide + "c", 4, "ab" + kWide, "ab"},  // four bytes end inside it
      {kEmoji + kEmoji, 3, kEmoji, ""},
      {"e" + kAcute + "x", 1, "e" + kAcute, "e"},    // the accent stays with its letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutColumns(c.text, c.limit), c.columns_cut) << c.text;
    EXPECT_EQ(CutBytes(c.text, c.limit), c.bytes_cut) << c.text;
  }
}

TEST(Utf8, ValidityAndCodePoints) {
  EXPECT_TRUE(IsValidUtf8("plain " + kE + kWide + kEmoji));
  for (const char* bad : {"\xe9", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  uint32_t cp = 0;
  EXPECT_EQ(Utf8CharLength(kEmoji, 0, &cp), 4u);
  EXPECT_EQ(cp, 0x1F600u);
  EXPECT_EQ(Utf8Encode(cp), kEmoji);
  EXPECT_EQ(Utf8Encode(0xE9), kE);
  EXPECT_TRUE(HasNonAscii("a" + kE));
  EXPECT_FALSE(HasNonAscii("ascii ~"));
}

}  // namespace

}  // namespace common
