/*
 * Measures, checks and cuts UTF-8 text by stepping through it one character at a time.
 * Utf8CharLength drives each of these walks and wraps the platform decoder, turning its "no
 * sequence" result into a one-byte step. Column widths come from the platform table for multi-byte
 * characters only.
 */
#include "common/utf8.h"

#include "platform/char_width.h"

namespace common {

size_t Utf8CharLength(std::string_view text, size_t i, uint32_t* code_point) {
  uint32_t cp = static_cast<unsigned char>(text[i]);
  size_t n = platform::DecodeUtf8(text, i, &cp);
  if (code_point) *code_point = cp;
  // A length of 0 would leave the loops below stuck on the same byte.
  return n == 0 ? 1 : n;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    size_t n = Utf8CharLength(text, i, &cp);
    // A valid one-byte character is below 0x80, so a higher value here is a stray byte.
    if (n == 1 && cp >= 0x80) return false;
    i += n;
  }
  return true;
}

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

int CharColumns(uint32_t cp) { return platform::CharColumns(cp); }

size_t TextColumns(std::string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    size_t n = Utf8CharLength(text, i, &cp);
    columns += n == 1 ? 1 : CharColumns(cp);
    i += n;
  }
  return columns;
}

std::string CutColumns(std::string_view text, size_t max_columns) {
  size_t columns = 0, i = 0;
  while (i < text.size()) {
    uint32_t cp;
    size_t n = Utf8CharLength(text, i, &cp);
    size_t w = n == 1 ? 1 : CharColumns(cp);
    // Testing before adding keeps a wide character out when only one column is left. A combining
    // mark has width 0, so it still fits at the limit and stays with its letter.
    if (columns + w > max_columns) break;
    columns += w;
    i += n;
  }
  return std::string(text.substr(0, i));
}

std::string CutBytes(std::string_view text, size_t max_bytes) {
  size_t i = 0;
  while (i < text.size()) {
    size_t n = Utf8CharLength(text, i);
    if (i + n > max_bytes) break;
    i += n;
  }
  return std::string(text.substr(0, i));
}

std::string Utf8Encode(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // For 0xE9 the top bits give 0xC3 and the low six give 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace common
