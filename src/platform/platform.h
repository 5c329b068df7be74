// The start of every program: the screen and keyboard unit comes first.
#pragma once

namespace platform {

// Keeps the command line, installs the break and termination handlers, and
// starts the screen and keyboard (raw mode on a terminal).
void StartPlatform(int argc, char** argv);

}  // namespace platform
