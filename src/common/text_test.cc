#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace common {

namespace {

struct ConversionCase {
  std::string text;
  bool ok;
  int value;  // the number's low 16 bits, or the position where conversion stopped
};
// Names the case in the test list instead of dumping its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }


class TextToIntTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(TextToIntTest, GivesTheNumberOrThePositionWhereItStopped) {
  const ConversionCase& c = GetParam();
  int16_t value = -999;
  EXPECT_EQ(TextToInt(c.text, &value), c.ok);
  EXPECT_EQ(value, static_cast<int16_t>(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntTest,
    ::testing::Values(
        ConversionCase{" 42", true, 42},          // leading blanks are skipped
        ConversionCase{"42 ", false, 3},          // nothing may follow the digits
        ConversionCase{"$1F", true, 31},
        ConversionCase{"$1f", true, 31},          // hexadecimal digits in either case
        ConversionCase{"-5", true, -5},
        ConversionCase{"+7", true, 7},
        ConversionCase{" -$10", true, -16},
        ConversionCase{"", false, 1},             // just after the end of the text
        ConversionCase{"   ", false, 4},          // blanks only: after the end, blanks counted
        ConversionCase{"-", false, 2},            // a sign alone
        ConversionCase{"$", false, 2},            // "$" alone
        ConversionCase{"abc", false, 1},
        ConversionCase{"12a", false, 3},
        ConversionCase{"\t5", false, 1},          // only the blank is skipped, not a tab
        ConversionCase{"1 2", false, 2},
        ConversionCase{"$1G", false, 3},
        ConversionCase{"70000", true, 4464},      // low 16 bits, no range check
        ConversionCase{"2147483647", true, -1},   // 0x7FFFFFFF: low 16 bits all set
        ConversionCase{"-2147483647", true, 1},   // 0x80000001
        ConversionCase{"$FFFFFFFF", true, -1},    // hexadecimal may use all 32 bits
        ConversionCase{"$0000000010", true, 16},  // leading zeros do not count as bits
        ConversionCase{"007", true, 7}));

TEST(TextToInt, MagnitudesBeyond32BitsFail) {
  for (const char* text : {"2147483648", "-2147483648", "99999999999", "$100000000"}) {
    int16_t value = 0;
    EXPECT_FALSE(TextToInt(text, &value)) << text;
  }
}

TEST(TextToByte, KeepsTheLow8Bits) {
  struct Case {
    std::string text;
    bool ok;
    uint8_t value;
  } cases[] = {
      {"300", true, 44}, {"-1", true, 255}, {"$FF", true, 255}, {"abc", false, 1},
      {"25 ", false, 3}, {"", false, 1},
      {std::string(255, ' '), false, 0},  // position 256 keeps its low 8 bits
  };
  for (const Case& c : cases) {
    uint8_t value = 0;
    EXPECT_EQ(TextToByte(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(TextToLong, KeepsTheWhole32BitNumber) {
  int32_t value = 0;
  EXPECT_TRUE(TextToLong("-2147483647", &value));
  EXPECT_EQ(value, -2147483647);
  EXPECT_TRUE(TextToLong("$80000000", &value));
  EXPECT_EQ(value, INT32_MIN);
  EXPECT_FALSE(TextToLong("12x", &value));
  EXPECT_EQ(value, 3);
}

TEST(IntToText, DecimalWithoutPaddingAndWithSign) {
  EXPECT_EQ(IntToText(-2147483647), "-2147483647");
  EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(42), "42");
}

TEST(IntToText, RoundTripsThroughTextToLong) {
  for (int32_t n : {0, 1, -1, 9, 10, 65535, -32768, 2147483647, -2147483647}) {
    int32_t back = 0;
    ASSERT_TRUE(TextToLong(IntToText(n), &back)) << n;
    EXPECT_EQ(back, n);
  }
}

struct PadCase {
  std::string result, expected;
};

TEST(Padding, FillsUpToTheWidthAndNeverCuts) {
  const PadCase cases[] = {
      {PadLeftWith("7", '0', 3), "007"},
      {PadLeft("12345", 3), "12345"},
      {PadLeft("12", 5), "   12"},
      {PadLeft("", 2), "  "},
      {PadLeft("abc", 3), "abc"},
      {PadLeft("x", 0), "x"},
      {PadRight("ab", 4), "ab  "},
      {PadRightWith("ab", '.', 5), "ab..."},
      {PadRight("abcdef", 4), "abcdef"},
      {PadLeft("x", 255), std::string(254, ' ') + "x"},
  };
  for (const PadCase& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(TrimBlanks, RemovesBytesUpTo32AtBothEnds) {
  const PadCase cases[] = {
      {TrimBlanks(" \t \t "), ""},
      {TrimBlanks(""), ""},
      {TrimBlanks("  a b  "), "a b"},
      {TrimBlanks("\r\nsubject\r\n"), "subject"},
      {TrimBlanks(std::string("\0x\x1f", 3)), "x"},
      // Bytes from 127 on are text (code page 437 letters), never blanks.
      {TrimBlanks("\x7f" "a\xa0"), "\x7f" "a\xa0"},
      {TrimBlanks("\x84x\x81"), "\x84x\x81"},
  };
  for (const PadCase& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(CaseFunctions, ChangeOnlyAsciiLetters) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string upper = UpperCase(all), lower = LowerCase(all);
  ASSERT_EQ(upper.size(), 256u);
  ASSERT_EQ(lower.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    unsigned char u = static_cast<unsigned char>(upper[b]), l = static_cast<unsigned char>(lower[b]);
    EXPECT_EQ(u, b >= 'a' && b <= 'z' ? b - 32 : b) << b;
    EXPECT_EQ(l, b >= 'A' && b <= 'Z' ? b + 32 : b) << b;
  }
}

TEST(CompareNoCase, LengthDecidesOnlyWhenTheCommonPartIsEqual) {
  struct Case {
    std::string first, second;
    int expected;
  } cases[] = {
      {"abc", "ABC", 1}, {"ab", "ABC", 0}, {"ABCD", "abc", 2}, {"", "", 1}, {"", "a", 0},
      {"abd", "ABC", 2}, {"abc", "ABD", 0},
      {"b", "AB", 2},     // the first difference counts before the lengths
      {"_", "a", 2},      // letters are compared as upper case: "_" (95) > "A" (65)
      {"a\x80", "A\x10", 2},  // bytes compare unsigned
      {"a\x10", "A\x80", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareNoCase(c.first, c.second), c.expected) << c.first << " / " << c.second;
}

TEST(SearchBytes, FindsTheFirstExactMatch) {
  struct Case {
    std::string buffer, pattern;
    uint16_t expected;
  } cases[] = {
      {"abcde", "abcde", 0},
      {"abcd", "abcde", kNotFound},
      {"abcde", "", kNotFound},
      {"", "a", kNotFound},
      {"xxabcab", "ab", 2},
      {"aaab", "aab", 1},          // a partial match does not hide the next start
      {"xyzab", "ab", 3},          // a match at the very end
      {"xyzAB", "ab", kNotFound},  // case matters
      {std::string("A=1\0B=2\0\0\1\0", 11), std::string("\0\0", 2), 7},
      {std::string("a\0b", 3), std::string("\0", 1), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchBytes(c.buffer.data(), static_cast<uint16_t>(c.buffer.size()), c.pattern.data(),
                          static_cast<uint16_t>(c.pattern.size())),
              c.expected)
        << c.buffer << " / " << c.pattern;
}

TEST(SearchBytes, LooksOnlyWithinTheGivenLength) {
  const std::string buffer = "abcdef";
  EXPECT_EQ(SearchBytes(buffer.data(), 5, "ef", 2), kNotFound);
  EXPECT_EQ(SearchBytes(buffer.data(), 6, "ef", 2), 4);
}

TEST(SearchBytes, ScansA32767ByteBuffer) {
  std::string buffer(32767, 'x');
  buffer[32765] = 'P';
  buffer[32766] = 'Q';
  EXPECT_EQ(SearchBytes(buffer.data(), 32767, "PQ", 2), 32765);
}

TEST(Cut, KeepsAtMostTheCapacity) {
  EXPECT_EQ(Cut("abcdef", 3), "abc");
  EXPECT_EQ(Cut("ab", 3), "ab");
  EXPECT_EQ(Cut("", 0), "");
}

}  // namespace

}  // namespace common
