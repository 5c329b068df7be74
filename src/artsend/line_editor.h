// The line editor: the message is typed line by line into the message
// buffer, with word wrap at 75 columns, dot commands on a line of their own
// (".s" or "." ends, ".a" aborts, ".ns" drops the signature), Ctrl-D and
// Ctrl-A for ".s" and ".a", Backspace on an empty line to move back a line
// (into the header block too), and tilde escapes: "~?" lists them, "~p"
// shows the buffer, "~v" hands the buffer to the external editor through
// the file edittmp and takes it back.
#pragma once

#include <cstdint>
#include <string>

#include "common/console.h"

namespace artsend {

// The colour typed characters are echoed in.
constexpr uint8_t InputColour = common::kLightCyan;

// Reads one input line (at most 80 screen columns of whole characters;
// Left, Right, Home, End, Delete, Backspace, Esc and Ctrl-U edit it), or one of ".a", ".s" and
// ".b" for Ctrl-A, Ctrl-D and Backspace at the start of a line. A line that
// reaches column 75 ends by itself: the word it ends in (or, without a
// blank, all past column 75 after a hyphen) starts the next line.
// carry_over is the text the line starts with (the word a wrap carried over,
// or the line that moving back returns to); the line takes it, and a wrap
// leaves the carried word there for the next line.
std::string EditLine(std::string* carry_over);

// Takes the message into the buffer after its first lines (the header
// block), keeping five lines of maximum free for the signature. Returns the
// number of buffer lines in use, 0 when the user aborted.
int EnterMessage(int first, int maximum);

// Entry again after an Edit: the body of the latest entry stays in the
// buffer (its signature block is dropped and added again at the end), entry
// goes on after its last line, and a ".ns" given before still holds.
int ContinueMessage(int first, int maximum);

// The last body line of the latest entry, before any signature block; after
// an abort (0 from EnterMessage), the last line stored before it.
int LastBodyLine();

// While entry runs, the buffer lines in use (the header block and the body
// stored so far); -1 when no entry runs.
int LinesInUseDuringEntry();

}  // namespace artsend
