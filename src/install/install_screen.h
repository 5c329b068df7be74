// The installer's screens: the blue working screen with its title box and
// the double line down the left edge, and the closing screen.
#pragma once

#include <string_view>

#include "install/install_paths.h"

namespace install {

// Clears the whole 80 x 25 screen to light cyan on blue, draws the title box
// and the left edge straight into the screen cells and leaves the text window
// at columns 3 to 80, rows 5 to 25, the cursor at its top left.
void DrawInstallScreen();

// Writes text at the cursor in the current colours. While the blue screen
// is up on a terminal, a text longer than the rest of the window's line goes
// on at the window's left edge on the next line, as in the window; the
// terminal itself would go on at its first column, over the double line.
void InstallWrite(std::string_view text);

// A line end. While the blue screen is up, the new line gets its piece of
// the double line down the left edge again: the terminal scrolls whole
// rows, so the bottom row comes up blank, and its carriage return goes to
// the first column, left of the window.
void InstallLineEnd();

// The serial device port 0 stands for: DRELLO_PORT_0, else /dev/ttyS0.
std::string PortZeroDevice();

// The closing screen on white on black: the files to edit and which serial
// device the site's port uses. When copies failed, says how many and waits
// for a key first, so that their lines can be read before the screen clears.
void ShowFinalScreen(const InstallPaths& paths, int failures);

}  // namespace install
