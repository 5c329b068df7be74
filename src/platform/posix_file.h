// Files as the platform's own units open them: by DOS-style path, with
// open(2) flags, as a POSIX file descriptor. Private to the platform layer;
// the rest of the suite reaches files through text_file.h, files.h and
// replace_file.h, which show no POSIX types.
#pragma once

#include <string_view>

namespace platform {

// Opens a file with open(2) flags. An existing file is found without regard
// to letter case; a new file (O_CREAT) takes the name as written unless one
// that differs only in case exists, which is then used instead. Directories
// are refused with access denied, as DOS refuses to open them.
int OpenFile(std::string_view path, int flags, int* fd);

}  // namespace platform
