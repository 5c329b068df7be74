// How many screen columns a character takes, as terminals draw it: wide and
// full-width East Asian characters and emoji two, combining marks and other
// zero-width characters none, every other character one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

int CharColumns(uint32_t code_point);

// The length (2 to 4) of the valid UTF-8 sequence that starts at text[i],
// its character in *code_point; 0 when none starts there (an ASCII byte, a
// stray or overlong byte, a surrogate, a cut sequence).
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t* code_point);

}  // namespace platform
