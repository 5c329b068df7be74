// Article numbers and the other counters of the news control files.
//
// The active file's expiry, low and high fields are unsigned 32-bit values:
// a busy group passes 65535 articles, and a number cut to 16 bits would hand
// out article files that already exist. The sequence number, which makes
// every Message-ID written here unique, has 64 bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace news {

// Decimal text to a number from 0 to 4294967295. Leading blanks are skipped
// (as TextToInt skips them); anything else that is not a digit fails: a
// sign, a "$", a trailing blank, an empty text. A value above 4294967295
// fails too, rather than coming back cut.
bool ParseArticleNumber(std::string_view text, uint32_t* value);

// Decimal text to a sequence number from 0 to 18446744073709551615, by the
// same rules.
bool ParseSequenceNumber(std::string_view text, uint64_t* value);

// The number in decimal, without blanks or leading zeros.
std::string ArticleNumberText(uint64_t value);

}  // namespace news
