/*
 * Checks the two parsers against tables of accepted and refused texts, and the formatter at zero
 * and on both sides of the 32-bit limit. Each row parses into a variable preset to 12345, so a
 * failed parse that wrote its output would show.
 */
#include "news/article_number.h"

#include <gtest/gtest.h>

namespace news {

namespace {

TEST(ParseArticleNumber, TakesUnsigned32BitDecimalOnly) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0", true, 0},          {"17", true, 17},
      {"  17", true, 17},      {"0017", true, 17},
      {"65535", true, 65535},  {"65536", true, 65536},
      {"70000", true, 70000},  {"4294967295", true, 4294967295u},
      {"4294967296", false, 0}, {"99999999999999999999", false, 0},
      {"", false, 0},          {"   ", false, 0},
      {"17 ", false, 0},       {"-1", false, 0},
      {"+1", false, 0},        {"$11", false, 0},
      {"1x", false, 0},        {"\t1", false, 0},
  };
  for (const Case& c : cases) {
    // The quotes keep empty and blank-padded rows distinguishable in a failure message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    uint32_t value = 12345;
    EXPECT_EQ(ParseArticleNumber(c.text, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 12345u);  // untouched on failure
  }
}

// The rows just past the limit fail at the last digit for different reasons: in ...616 the digits
// before it are still allowed but 6 exceeds 5, while in ...620 those digits are already too large.
TEST(ParseSequenceNumber, Takes64Bits) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"0001", true, 1},
      {"4294967296", true, 4294967296ull},
      {"18446744073709551615", true, UINT64_MAX},
      {" 18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"18446744073709551620", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"1 ", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    uint64_t value = 12345;
    EXPECT_EQ(ParseSequenceNumber(c.text, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 12345u);
  }
}

TEST(ArticleNumberText, PlainDecimal) {
  EXPECT_EQ(ArticleNumberText(0), "0");
  EXPECT_EQ(ArticleNumberText(4294967295u), "4294967295");
  EXPECT_EQ(ArticleNumberText(4294967296ull), "4294967296");
}

}  // namespace

}  // namespace news
