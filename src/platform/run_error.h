// The run time's input/output error stop.
#pragma once

#include <string_view>

namespace platform {

// One line naming the error (and the file, when known), then Halt with the
// error number as exit code.
[[noreturn]] void RunError(int code, std::string_view file = {});

}  // namespace platform
