#include "news/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/fdlib.h"
#include "platform/dos_error.h"
#include "platform/files.h"

std::string ReplacementPath(std::string_view path) { return std::string(path) + ".new"; }

bool ReplaceTextFile(std::string_view path, const std::function<void(platform::TextFile&)>& write) {
  // The rename would replace a file that may not be written to as well; such
  // a file is refused as rewriting it in place would be.
  int fd;
  int code = platform::OpenFile(path, O_WRONLY, &fd);
  if (code == 0) close(fd);
  if (code == platform::kAccessDenied) return FdReport(static_cast<int16_t>(code), path, kRewriting);
  // The file variable is used directly, not through FdAssign: its 66-character
  // cut could turn the temporary name into some other file's name.
  platform::TextFile f;
  f.name = ReplacementPath(path);
  code = platform::TextRewrite(f);
  if (code != 0) return FdReport(static_cast<int16_t>(code), f.name, kRewriting);
  write(f);
  code = platform::TextFlush(f);
  int close_code = platform::TextClose(f);
  if (code != 0 || close_code != 0) {
    platform::DeleteFile(f.name);
    return code != 0 ? FdReport(static_cast<int16_t>(code), f.name, kRewriting)
                     : FdReport(static_cast<int16_t>(close_code), f.name, kClosing);
  }
  code = platform::RenameFile(f.name, path);
  if (code != 0) {
    platform::DeleteFile(f.name);
    return FdReport(static_cast<int16_t>(code), path, kRewriting);
  }
  return true;
}
