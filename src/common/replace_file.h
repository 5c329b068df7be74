// Rewriting a control file without ever leaving it half-written, with the
// file diagnostic line when that fails (the platform's ReplaceFile does the
// work: a temporary file of its own beside the old one, flushed to the disk
// and renamed over it, owner, group and mode kept).
#pragma once

#include <functional>
#include <string_view>

#include "platform/text_file.h"

namespace common {

// Writes path anew with what write puts into the open file. On a failure
// the diagnostic line of the file wrappers is shown, naming path, the old
// file stays as it was, and the result is false.
bool ReplaceTextFile(std::string_view path, const std::function<void(platform::TextFile&)>& write);

}  // namespace common
