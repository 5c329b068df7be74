/*
 * Both parsers run the same digit loop and differ only in the limit they pass; the result is
 * written only once the whole text has been accepted.
 */
#include "news/article_number.h"

namespace news {

namespace {

bool ParseDecimal(std::string_view text, uint64_t max, uint64_t* value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return false;
  uint64_t number = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so number * 10 + digit can't wrap. With max 4294967295 and number
    // 429496729, digit 5 passes, but digit 6 gives (max - 6) / 10 = 429496728 and fails.
    if (number > (max - digit) / 10) return false;
    number = number * 10 + digit;
  }
  *value = number;
  return true;
}

}  // namespace

bool ParseArticleNumber(std::string_view text, uint32_t* value) {
  uint64_t number = 0;
  if (!ParseDecimal(text, UINT32_MAX, &number)) return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

bool ParseSequenceNumber(std::string_view text, uint64_t* value) {
  return ParseDecimal(text, UINT64_MAX, value);
}

std::string ArticleNumberText(uint64_t value) { return std::to_string(value); }

}  // namespace news
