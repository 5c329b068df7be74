/*
 * Turns text into numbers and cuts, pads, trims, compares and searches byte strings. The three
 * TextTo functions share one parser, Convert, and differ only in how many low bits they keep of
 * the number or, on failure, of the stop position. The flag they return is therefore the only way
 * to tell a number from a position. Both case conversion and CompareNoCase go through the same
 * ASCII letter mapping, independent of any locale.
 */
#include "common/text.h"

#include <cstring>

namespace common {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The shared conversion: true and the 32-bit number, or false and the
// 1-based position where it stopped.
bool Convert(std::string_view text, int32_t* number, int32_t* position) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  size_t first_digit = i;
  uint64_t magnitude = 0;
  while (i < text.size()) {
    int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checking after each digit keeps magnitude far below the 64-bit limit, however long the text.
    // The decimal limit ignores the sign, so "-2147483648" fails at its last digit with position
    // 11, while "$80000000" passes.
    if ((hex && magnitude > 0xFFFFFFFFull) || (!hex && magnitude > 2147483647ull)) {
      *position = static_cast<int32_t>(i + 1);
      return false;
    }
    ++i;
  }
  // Fails when no digit was read or something follows the digits: "42 " stops at i = 2 and reports
  // 3, "" reports 1.
  if (i == first_digit || i < text.size()) {
    *position = static_cast<int32_t>(i + 1);
    return false;
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negating in unsigned arithmetic wraps without overflow: "-$10" gives 0xFFFFFFF0, which is -16.
  if (negative) bits = 0u - bits;
  *number = static_cast<int32_t>(bits);
  return true;
}

}  // namespace

std::string Cut(std::string_view text, size_t capacity) {
  return std::string(text.substr(0, capacity));
}

bool TextToInt(std::string_view text, int16_t* value) {
  int32_t number = 0, position = 0;
  if (!Convert(text, &number, &position)) {
    *value = static_cast<int16_t>(position);
    return false;
  }
  *value = static_cast<int16_t>(static_cast<uint16_t>(number & 0xFFFF));
  return true;
}

bool TextToByte(std::string_view text, uint8_t* value) {
  int32_t number = 0, position = 0;
  bool ok = Convert(text, &number, &position);
  *value = static_cast<uint8_t>((ok ? number : position) & 0xFF);
  // A failure at position 256 stores 0, so the stored byte alone cannot signal an error.
  return ok;
}

bool TextToLong(std::string_view text, int32_t* value) {
  int32_t position = 0;
  if (Convert(text, value, &position)) return true;
  *value = position;
  return false;
}

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string PadLeftWith(std::string_view text, char fill, uint8_t width) {
  if (text.size() >= width) return std::string(text);
  // The early return above keeps this unsigned subtraction from wrapping; "7" at width 3 gets two
  // fill characters.
  return std::string(width - text.size(), fill) + std::string(text);
}

std::string PadLeft(std::string_view text, uint8_t width) { return PadLeftWith(text, ' ', width); }

std::string PadRightWith(std::string_view text, char fill, uint8_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(text) + std::string(width - text.size(), fill);
}

std::string PadRight(std::string_view text, uint8_t width) { return PadRightWith(text, ' ', width); }

std::string TrimBlanks(std::string_view text) {
  // Without the unsigned cast, bytes from 128 up would be negative where char is signed and would
  // be trimmed as blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

int CompareNoCase(std::string_view first, std::string_view second) {
  // The lengths give the provisional answer, which stands only if the loop finds no difference:
  // "ab" against "ABC" gives 0, but "b" against "AB" gives 2.
  int result = first.size() < second.size() ? 0 : first.size() == second.size() ? 1 : 2;
  size_t common = first.size() < second.size() ? first.size() : second.size();
  for (size_t i = 0; i < common; ++i) {
    unsigned char a = static_cast<unsigned char>(Upper(first[i]));
    unsigned char b = static_cast<unsigned char>(Upper(second[i]));
    if (a != b) return a > b ? 2 : 0;
  }
  return result;
}

uint16_t SearchBytes(const char* buffer, uint16_t buffer_length, const char* pattern,
                     uint16_t pattern_length) {
  if (pattern_length == 0 || buffer_length < pattern_length) return kNotFound;
  // One past the last possible start: 5 bytes and a 2-byte pattern allow offsets 0 to 3, so the
  // memcmp below never reads beyond the buffer.
  const char* end = buffer + (buffer_length - pattern_length) + 1;
  const char* p = buffer;
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, pattern[0], static_cast<size_t>(end - p)));
    if (!p) break;
    if (std::memcmp(p + 1, pattern + 1, pattern_length - 1u) == 0)
      return static_cast<uint16_t>(p - buffer);
    // Advancing a single byte keeps overlapping starts: "aab" in "aaab" fails at 0 and matches at
    // 1.
    ++p;
  }
  return kNotFound;
}

}  // namespace common
