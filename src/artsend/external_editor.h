// The external message editor: the program at the EPATH value, started on
// one file and waited for.
#pragma once

#include <string>
#include <string_view>

namespace artsend {

// Runs the editor with the file (a DOS-style path) as its one argument, no
// shell between; the terminal is in its normal mode while it runs. Returns
// the DOS error code of starting it, 0 when it ran; *status receives the
// editor's exit status (128 + the signal that ended it).
int RunExternalEditor(std::string_view file, int* status);

// The message for a DOS error code of starting the editor; empty for a code
// that has none.
std::string EditorErrorText(int code);

}  // namespace artsend
