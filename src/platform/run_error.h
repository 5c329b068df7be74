// The run time's input/output error stop.
#pragma once

#include <string_view>

namespace platform {

// One line naming the error (and the file, when known), then Halt with the
// error number as exit code.
[[noreturn]] void RunError(int code, std::string_view file = {});

// Makes memory that runs out the run-time error stop "Runtime error 203: out
// of memory" through the exit chain, instead of an abort (memory that new
// cannot get, and a std::bad_alloc that no one catches); called once by
// StartPlatform. A reserve set aside here is given back first, so the line
// and the exit steps have memory to work with.
void StopWhenMemoryRunsOut();

}  // namespace platform
