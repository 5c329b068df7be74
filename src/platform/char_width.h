// How many screen columns a character takes, as terminals draw it: wide and
// full-width East Asian characters and emoji two, combining marks and other
// zero-width characters none, every other character one.
#pragma once

#include <cstdint>

namespace platform {

int CharColumns(uint32_t code_point);

}  // namespace platform
