// Text and number helpers shared by every program.
//
// Texts are byte strings of at most 255 characters; many operations cut
// their input to a smaller capacity without notice. Letters are the ASCII
// letters only; no other byte is ever changed by a case function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Recurring capacities.
constexpr size_t kTextCapacity = 255;
constexpr size_t kLineCapacity = 80;
constexpr size_t kGroupNameCapacity = 60;
// The capacity for a line of a control file that is read whole, however long.
constexpr size_t kWholeLine = SIZE_MAX;

// The text cut to at most capacity characters.
std::string Cut(std::string_view text, size_t capacity);

// Decimal or "$" hexadecimal text to a 16-bit value (the low 16 bits of the
// 32-bit number). On failure *value is the 1-based position where the
// conversion stopped and the result is false.
bool TextToInt(std::string_view text, int16_t* value);
// The same conversion, keeping the low 8 bits (of the position on failure).
bool TextToByte(std::string_view text, uint8_t* value);
// The same conversion, keeping the whole 32-bit number.
bool TextToLong(std::string_view text, int32_t* value);

std::string IntToText(int32_t value);

std::string PadLeftWith(std::string_view text, char fill, uint8_t width);
std::string PadLeft(std::string_view text, uint8_t width);
std::string PadRightWith(std::string_view text, char fill, uint8_t width);
std::string PadRight(std::string_view text, uint8_t width);

// Removes bytes of value 32 or less from the end, then from the front.
std::string TrimBlanks(std::string_view text);

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// 0 when first is less, 1 when equal, 2 when greater, ignoring letter case.
int CompareNoCase(std::string_view first, std::string_view second);

// The 0-based offset of the first occurrence of pattern in buffer, 65535
// when there is none.
uint16_t SearchBytes(const char* buffer, uint16_t buffer_length, const char* pattern,
                     uint16_t pattern_length);
constexpr uint16_t kNotFound = 65535;

}  // namespace common
