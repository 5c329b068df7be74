#include "platform/run_error.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"

namespace platform {

void RunError(int code, std::string_view file) {
  std::string line = "Runtime error " + std::to_string(code) + ": " + DosErrorName(code);
  if (!file.empty()) {
    line += " (";
    line += file;
    line += ")";
  }
  WriteLineEnd();
  Write(line);
  WriteLineEnd();
  Halt(code);
}

namespace {

char* memory_reserve = nullptr;
std::atomic<bool> memory_ran_out{false};

void OnOutOfMemory() {
  // Memory that runs out again while the program ends: nothing more can be
  // done in order.
  if (memory_ran_out.exchange(true)) _exit(kOutOfMemory);
  delete[] memory_reserve;
  memory_reserve = nullptr;
  RunError(kOutOfMemory);
}

// A std::bad_alloc that no one caught (thrown by a table whose memory comes
// straight from the system, not through new) is the same stop.
[[noreturn]] void OnTerminate() {
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      OnOutOfMemory();
    } catch (...) {
    }
  }
  std::abort();
}

}  // namespace

void StopWhenMemoryRunsOut() {
  if (!memory_reserve) memory_reserve = new char[256 * 1024];
  std::set_new_handler(OnOutOfMemory);
  std::set_terminate(OnTerminate);
}

}  // namespace platform
