// The start of every program: the screen and keyboard unit comes first.
#pragma once

namespace platform {

// Keeps the command line, installs the signal handlers, starts the screen and
// links the terminal's restore as the first exit step, so it runs last. The
// terminal's modes are left alone until the program awaits a key.
void StartPlatform(int argc, char** argv);

}  // namespace platform
