// UTF-8 text as the screen shows it: whole characters, each with the number
// of screen columns it takes (a wide East Asian character or an emoji two, a
// combining mark none), and cuts that never split a character.
//
// Bytes that do not form a valid UTF-8 sequence count as one character of
// one column each, as the screen draws them (their PC glyph).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The length of the character that starts at text[i]: 1 for an ASCII byte
// or a byte that starts no valid sequence, 2 to 4 for a valid UTF-8
// sequence. *code_point receives the character (the byte itself when it
// starts no valid sequence).
size_t Utf8CharLength(std::string_view text, size_t i, uint32_t* code_point = nullptr);

// True when the whole text is valid UTF-8 (ASCII included).
bool IsValidUtf8(std::string_view text);

// True when the text holds a byte of 128 or more.
bool HasNonAscii(std::string_view text);

// The screen columns of one character: 0 for combining marks and other
// zero-width characters, 2 for wide and full-width characters and emoji,
// 1 for every other character.
int CharColumns(uint32_t code_point);

// The screen columns of a text.
size_t TextColumns(std::string_view text);

// The text cut to at most max_columns screen columns, at a character
// boundary.
std::string CutColumns(std::string_view text, size_t max_columns);

// The text cut to at most max_bytes bytes, at a character boundary.
std::string CutBytes(std::string_view text, size_t max_bytes);

// The UTF-8 bytes of a code point.
std::string Utf8Encode(uint32_t code_point);

}  // namespace common
