/*
 * Compares encoding and decoding with exact header texts, and sends subjects through both to see
 * that they come back unchanged. Non-ASCII text is written as byte escapes, so the expected bytes
 * don't depend on the source file's character set.
 */
#include "news/encoded_words.h"

#include <gtest/gtest.h>

#include "common/utf8.h"

namespace news {

using common::IsValidUtf8;

namespace {

// The literal is split before "ber" because a hex escape takes in every hex digit that follows,
// and "b" and "e" are hex digits.
const std::string kCafeUber = "Caf\xc3\xa9 \xc3\xbc" "ber";

TEST(EncodedWords, EncodesTheWordsBeyondAscii) {
  struct Case {
    std::string text, encoded;
  } cases[] = {
      {"Plain subject", "Plain subject"},
      {kCafeUber, "=?UTF-8?Q?Caf=C3=A9_=C3=BCber?="},
      {"Re: " + kCafeUber, "Re: =?UTF-8?Q?Caf=C3=A9_=C3=BCber?="},
      {"Re: A " + kCafeUber + " (x)", "Re: A =?UTF-8?Q?Caf=C3=A9_=C3=BCber_=28x=29?="},
      {"Caf\xe9 in Latin-1", "Caf\xe9 in Latin-1"},  // not UTF-8: left as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeHeaderText(c.text), c.encoded);
    EXPECT_EQ(DecodeHeaderText(c.encoded), c.text) << c.encoded;
  }
}

TEST(EncodedWords, LongTextGoesInWordsOfAtMost75) {
  std::string text;
  // Each pair is a three-byte and a four-byte character, 9 + 12 = 21 characters once encoded.
  // Three pairs fill the 63 available, so the words reach exactly 75.
  for (int i = 0; i < 20; ++i) text += "\xe6\x97\xa5\xf0\x9f\x98\x80";  // never split
  std::string encoded = EncodeHeaderText(text);
  size_t start = 0;
  int words = 0;
  while (start < encoded.size()) {
    size_t end = encoded.find(' ', start);
    if (end == std::string::npos) end = encoded.size();
    std::string word = encoded.substr(start, end - start);
    EXPECT_LE(word.size(), 75u) << word;
    EXPECT_EQ(word.rfind("=?UTF-8?Q?", 0), 0u) << word;
    // Decoding each word by itself shows that no character was split across two words; the joined
    // check below couldn't tell where a failure lay.
    std::string decoded = DecodeHeaderText(word);
    EXPECT_TRUE(IsValidUtf8(decoded)) << word;
    start = end + 1;
    ++words;
  }
  EXPECT_GT(words, 1);
  EXPECT_EQ(DecodeHeaderText(encoded), text);
}

TEST(EncodedWords, EncodesTheNameOfAnAddress) {
  EXPECT_EQ(EncodeAddress("joe@marmot (J\xc3\xb6" "e Sample)"), "joe@marmot (=?UTF-8?Q?J=C3=B6e_Sample?=)");
  EXPECT_EQ(EncodeAddress("J\xc3\xb6" "e Sample <joe@marmot>"), "=?UTF-8?Q?J=C3=B6e_Sample?= <joe@marmot>");
  EXPECT_EQ(EncodeAddress("joe@marmot (Joe Sample)"), "joe@marmot (Joe Sample)");
}

// Rows with a bad byte, an unknown charset or no closing "?=" expect their input back, since the
// decoder then copies the text byte by byte.
TEST(EncodedWords, DecodesWhatReadersSend) {
  struct Case {
    std::string text, decoded;
  } cases[] = {
      {"=?utf-8?b?Q2Fmw6k=?=", "Caf\xc3\xa9"},
      {"=?ISO-8859-1?Q?Caf=E9?= au lait", "Caf\xc3\xa9 au lait"},
      {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "ab"},           // the blank between two words goes
      {"=?UTF-8?Q?a?= b", "a b"},
      {"=?UTF-8?Q?=E9?=", "=?UTF-8?Q?=E9?="},          // not UTF-8: left as it is
      {"=?KOI8-R?Q?=E9?=", "=?KOI8-R?Q?=E9?="},        // a charset not known: left
      {"=?UTF-8?Q?a=0Ab?=", "a b"},                    // a line break cannot come in
      {"=?UTF-8?Q?broken", "=?UTF-8?Q?broken"},
      {"no words at all", "no words at all"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHeaderText(c.text), c.decoded) << c.text;
}

}  // namespace

}  // namespace news
