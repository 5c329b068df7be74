// The one place where text files are opened, created, extended and closed.
// Each wrapper reports a failure in one diagnostic line naming the error,
// the operation and the file, and returns false; it never stops the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace common {

// Codes of this unit for a file variable in the wrong mode.
constexpr int16_t kCreateModeError = 997;
constexpr int16_t kOpenModeError = 998;
constexpr int16_t kAlreadyClosed = 999;

enum FdAction : uint8_t { kOpening = 0, kRewriting = 1, kClosing = 2, kAppending = 3 };

void FdAssign(platform::TextFile& f, std::string_view name);
bool FdReset(platform::TextFile& f);
bool FdRewrite(platform::TextFile& f);
bool FdClose(platform::TextFile& f);

std::string FdErrorText(int16_t code);
bool FdReport(int16_t code, std::string_view name, uint8_t action);

}  // namespace common
