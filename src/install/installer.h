// The installer: lays out a new site on a chosen drive, copies the suite's
// files into it and writes its first drello.cfg, in one fixed dialogue.
#pragma once

#include <string>

#include "install/install_paths.h"

namespace install {

// A whole typed line (Enter ends it), echoed in the current colours, with
// the line end echoed too. "\" is read as "/". A line of more than 126
// characters, or one holding "|" (which the programs read as a path
// separator), is refused with a message and typed again: it is never cut.
std::string ReadTypedLine();

// Waits for Y or N in either case (other keys are ignored), echoes the
// letter and ends the line. True for Y.
bool AskInstallYesNo();

// The path menu: shows the base and the six paths and lets the user change
// any of them until Escape.
void RunPathMenu(InstallPaths* paths);

// The whole installation, from the first screen to the last. False when any
// of it failed: it ended early (not enough space, N to a question, a folder
// or drello.cfg that could not be made) or a copy was not made.
bool RunInstaller();

}  // namespace install
