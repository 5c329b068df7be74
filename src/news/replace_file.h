// Rewriting a control file without ever leaving it half-written.
//
// The active file and the sequence file are the site's memory of which
// article numbers are taken; a crash, a full disk or a missing permission in
// the middle of a plain rewrite would leave them cut short. So the new
// content goes to a temporary file beside the old one, is flushed to the
// disk and closed, and only then renamed over the old file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/text_file.h"

// The temporary file that ReplaceTextFile writes for path.
std::string ReplacementPath(std::string_view path);

// Writes path anew with what write puts into the open file. On a failure
// the diagnostic line of the file wrappers is shown (naming the temporary
// file, or path when the final rename fails), the temporary file is removed,
// the old file stays as it was, and the result is false.
bool ReplaceTextFile(std::string_view path, const std::function<void(platform::TextFile&)>& write);
