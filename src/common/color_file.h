// A pager for text files that carry their own colour codes.
#pragma once

#include <string_view>

namespace common {

// Pages a text file whose bytes 128 and 129 are colour codes; true when the
// file was shown and closed without a diagnostic.
bool ShowColorFile(std::string_view name);

}  // namespace common
