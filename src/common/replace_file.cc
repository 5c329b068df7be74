/*
 * Joins the platform's rewrite to the file diagnostics: code 0 means success, any other goes to
 * FdReport.
 */
#include "common/replace_file.h"

#include "common/fdlib.h"
#include "platform/replace_file.h"

namespace common {

bool ReplaceTextFile(std::string_view path, const std::function<void(platform::TextFile&)>& write) {
  int code = platform::ReplaceFile(path, write);
  if (code != 0) return FdReport(static_cast<int16_t>(code), path, kRewriting);
  return true;
}

}  // namespace common
