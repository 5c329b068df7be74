// The DOS program environment: the environment block, the command line, the
// switch character and the DOS version.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The environment as DOS lays it out: "NAME=value" strings, each ended by a
// zero byte, one more zero byte, a 16-bit count (1), then the running
// program's path as it lies on disk and ended by a zero byte.
const std::string& EnvironmentBlock();

// An environment variable's value, empty when it is not set.
std::string GetEnv(const char* name);

// The character that separates the entries of PATH on this platform.
constexpr char kPathListSeparator = ':';

// The DOS switch character: "-", so paths are written with "/".
char SwitchChar();

// The DOS version the programs see: major * 256 + minor (5.0).
int DosVersion();

// The host folder the running program lies in ("" when unknown).
std::string ProgramDirectory();

// The host path of the first executable regular file called name in the
// folders of PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);

// The command line arguments, without the program name.
const std::vector<std::string>& ProgramArguments();

// Called by StartPlatform with main's arguments.
void SetProgramArguments(int argc, char** argv);

}  // namespace platform
