// Rewriting a file without ever leaving it half-written.
//
// The control files (the active file, the sequence file, drello.cfg) are the
// site's memory; a crash, a full disk or a missing permission in the middle
// of a plain rewrite would leave them cut short. So the new content goes to
// a temporary file of a name no other run uses, in the same folder as the
// file, created afresh (never opened through a link someone placed there),
// is flushed to the disk and closed, and only then renamed over the file. A
// reader, or another process rewriting the same file at the same moment,
// sees the old content or a whole new one, never a mixture.
//
// The new file keeps the old one's owner, group and permission bits. A file
// that is a symbolic link is replaced at the file the link names; the link
// stays. A temporary file left by a run that was killed keeps its own name
// and never hinders a later run.
#pragma once

#include <functional>
#include <string_view>

#include "platform/text_file.h"

namespace platform {

// Writes path (a DOS-style path) anew with what write puts into the open
// file; a missing file is created. Returns 0, or the DOS error number of
// the step that failed; then the old file is as it was and no temporary
// file is left. A file that may not be written, or that is a folder or
// anything but a plain file, is refused with access denied.
int ReplaceFile(std::string_view path, const std::function<void(TextFile&)>& write);

// The same with the whole content given.
int ReplaceFile(std::string_view path, std::string_view content);

}  // namespace platform
