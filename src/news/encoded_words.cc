/*
 * Turns non-ASCII header text into encoded words and back. The encoding entry points pick the span
 * to encode, EncodeWords packs it, and QChar spells each character; they check for valid UTF-8
 * first because EncodeWords steps by character length. Decoding scans the value once, tries
 * DecodeWord where it stands, and copies a single byte when that fails, so ordinary text passes
 * through.
 */
#include "news/encoded_words.h"

#include <cctype>

#include "common/text.h"
#include "common/utf8.h"

namespace news {

using common::HasNonAscii;
using common::IsValidUtf8;
using common::LowerCase;
using common::TrimBlanks;
using common::Utf8CharLength;
using common::Utf8Encode;

namespace {

constexpr size_t kWordPayload = 75 - 12;  // "=?UTF-8?Q?" and "?=" around it
const char kHex[] = "0123456789ABCDEF";

// One character in the Q encoding: letters and digits stand for themselves,
// a blank is "_", every other byte "=XX" (safe in a phrase and a comment).
std::string QChar(std::string_view character) {
  std::string out;
  for (char c : character) {
    unsigned char b = static_cast<unsigned char>(c);
    // isalnum depends on the C locale and may accept bytes from 128 up; the second test makes sure
    // those are still escaped.
    if (std::isalnum(b) && b < 128) out += c;
    else if (b == ' ') out += '_';
    else {
      out += '=';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Collects whole characters in payload until the next one wouldn't fit, then wraps them as one
// word. The blank between two words vanishes in decoding, while the text's own blanks survive as
// "_".
std::string EncodeWords(std::string_view text) {
  std::string out, payload;
  auto flush = [&] {
    if (payload.empty()) return;
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?Q?" + payload + "?=";
    payload.clear();
  };
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8CharLength(text, i);
    std::string q = QChar(text.substr(i, n));
    // Seven three-byte characters take 7 * 9 = 63 and fill a word exactly; the eighth starts a new
    // one.
    if (payload.size() + q.size() > kWordPayload) flush();
    payload += q;
    i += n;
  }
  flush();
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool DecodeQ(std::string_view in, std::string* out) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '_') {
      *out += ' ';
    } else if (in[i] == '=') {
      if (i + 2 >= in.size()) return false;
      int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      *out += in[i];
    }
  }
  return true;
}

// Each letter adds six bits, and a byte leaves once eight are waiting: "Q2" gives 16 and 54, so
// bits is 1078, and 1078 >> 4 is 67, "C", with four bits kept. Older bits fall off the top of the
// unsigned value; fewer than eight left at the end are dropped.
bool DecodeB(std::string_view in, std::string* out) {
  uint32_t bits = 0;
  int count = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') break;
    else return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      *out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return true;
}

// Decodes the encoded word text[i..] ("=?charset?enc?payload?="); its length
// in *length, false when it is none or does not decode.
bool DecodeWord(std::string_view text, size_t i, size_t* length, std::string* out) {
  if (text.compare(i, 2, "=?") != 0) return false;
  size_t q1 = text.find('?', i + 2);
  if (q1 == std::string_view::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?') return false;
  // Starts after the "?" that follows the encoding letter. With a payload that begins with an
  // escape, as in "?Q?=E9?=", a search from that "?" would take "?=" for the end of the word.
  size_t end = text.find("?=", q1 + 3);
  if (end == std::string_view::npos) return false;
  std::string charset = LowerCase(text.substr(i + 2, q1 - i - 2));
  size_t star = charset.find('*');  // an RFC 2231 language tag
  if (star != std::string::npos) charset.resize(star);
  char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(text[q1 + 1])));
  std::string_view payload = text.substr(q1 + 3, end - q1 - 3);
  if (payload.find(' ') != std::string_view::npos) return false;
  std::string bytes;
  if (!(encoding == 'Q' ? DecodeQ(payload, &bytes) : encoding == 'B' ? DecodeB(payload, &bytes) : false)) return false;
  std::string decoded;
  if (charset == "utf-8" || charset == "utf8") {
    if (!IsValidUtf8(bytes)) return false;
    decoded = bytes;
  } else if (charset == "us-ascii") {
    if (HasNonAscii(bytes)) return false;
    decoded = bytes;
  } else if (charset == "iso-8859-1" || charset == "latin1") {
    // A Latin-1 byte is its own code point, so E9 becomes the UTF-8 pair C3 A9.
    for (char c : bytes) decoded += Utf8Encode(static_cast<unsigned char>(c));
  } else {
    return false;
  }
  for (char& c : decoded)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  *out += decoded;
  *length = end + 2 - i;
  return true;
}

}  // namespace

std::string EncodeHeaderText(std::string_view text) {
  if (!HasNonAscii(text) || !IsValidUtf8(text)) return std::string(text);
  // The start of the first word that holds a byte beyond ASCII.
  size_t first = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // For "Re: Café" first ends at 4, so "Re: " stays readable and the encoded word begins at a
    // word boundary.
    if (text[i] == ' ') first = i + 1;
    if (static_cast<unsigned char>(text[i]) >= 128) break;
  }
  return std::string(text.substr(0, first)) + EncodeWords(text.substr(first));
}

std::string EncodeAddress(std::string_view value) {
  if (!HasNonAscii(value) || !IsValidUtf8(value)) return std::string(value);
  size_t open = value.find('(');
  size_t close = value.rfind(')');
  // The comment runs from the first "(" to the last ")", so nested parentheses are encoded with
  // it. Non-ASCII text outside it leads on to the "<" form, then to plain header text.
  if (open != std::string_view::npos && close != std::string_view::npos && close > open &&
      !HasNonAscii(value.substr(0, open)) && !HasNonAscii(value.substr(close)))
    return std::string(value.substr(0, open + 1)) + EncodeWords(value.substr(open + 1, close - open - 1)) +
           std::string(value.substr(close));
  size_t angle = value.find('<');
  if (angle != std::string_view::npos && !HasNonAscii(value.substr(angle))) {
    std::string phrase = TrimBlanks(value.substr(0, angle));
    return EncodeWords(phrase) + " " + std::string(value.substr(angle));
  }
  return EncodeHeaderText(value);
}

std::string DecodeHeaderText(std::string_view text) {
  if (text.find("=?") == std::string_view::npos) return std::string(text);
  std::string out;
  size_t blanks_from = std::string::npos;  // blanks after an encoded word, held back
  bool after_word = false;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    std::string decoded;
    if (DecodeWord(text, i, &length, &decoded)) {
      // Blanks between two encoded words are not part of the text.
      if (after_word && blanks_from != std::string::npos) out.resize(blanks_from);
      out += decoded;
      i += length;
      after_word = true;
      blanks_from = std::string::npos;
      continue;
    }
    char c = text[i];
    if (after_word && (c == ' ' || c == '\t')) {
      // The blanks still go into out; this marks where they begin, so that an encoded word right
      // after them can cut them off again. Any other character clears the mark and they stay.
      if (blanks_from == std::string::npos) blanks_from = out.size();
    } else {
      after_word = false;
      blanks_from = std::string::npos;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace news
