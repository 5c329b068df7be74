#include "platform/run_error.h"

#include <unistd.h>

#include <atomic>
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

}  // namespace

void StopWhenMemoryRunsOut() {
  if (!memory_reserve) memory_reserve = new char[256 * 1024];
  std::set_new_handler(OnOutOfMemory);
}

}  // namespace platform
