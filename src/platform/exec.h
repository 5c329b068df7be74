// Starting another program and waiting for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts the program at path (a DOS-style path, no shell) with the command
// tail split at blanks into its arguments, and waits for it. The terminal is
// in its normal mode while the child runs. Returns the DOS error code of the
// attempt: 0 when it ran, 2 not found, 3 a folder of the path missing,
// 5 access denied, 8 no memory, 10 environment and arguments too large,
// 11 bad format. *exit_status receives the child's exit code (or 128 plus
// the signal that ended it).
int ExecProgram(std::string_view path, std::string_view tail, int* exit_status);

// The same with exactly the arguments given (a file name with blanks in it
// stays one argument).
int ExecProgramArgs(std::string_view path, const std::vector<std::string>& args, int* exit_status);

// True when path names a file this process may run.
bool IsExecutableFile(std::string_view path);

// The host's own words for why a program could not be started, from the
// DOS error code ExecProgram returned ("Permission denied" for 5).
std::string ExecErrorText(int code);

}  // namespace platform
