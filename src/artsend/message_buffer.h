// The message buffer: the whole article, header block and body, while it is
// composed. One buffer serves the whole run.
//
// Lines are numbered 1 to 200 and hold at most 80 screen columns each (a
// wide character takes two); longer text is cut at 80 columns when it is
// stored, never inside a character. Lines 1 to n hold the header block
// (n is the line count of the header builder, its last line the empty line
// that ends the block); the body follows. The line editor fills and changes
// the lines, message entry writes them to the temporary article file.
#pragma once

#include <string>
#include <string_view>

namespace artsend {

constexpr int kMessageLines = 200;
constexpr size_t kMessageLineCapacity = 80;

// The text of line number (1 to 200); an empty text for any other number.
const std::string& BufferLine(int number);

// Stores text, cut to 80 characters, as line number (1 to 200; other
// numbers are ignored).
void StoreLine(int number, std::string_view text);

// Empties lines first to last (within 1 to 200).
void ClearLines(int first, int last);

// Writes lines 1 to count as the article file at path, created for its
// owner only (see CreatePrivateFile); false after the diagnostic line when
// it cannot be created or written.
bool WriteBufferFile(std::string_view path, int count);

}  // namespace artsend
