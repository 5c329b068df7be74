#include "platform/run_error.h"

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

}  // namespace platform
