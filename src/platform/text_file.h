// Line-oriented text files, as the run time offers them.
//
// A line read ends at CR LF, at a lone CR or at a lone LF, so files copied
// from DOS read like Linux files; a Ctrl-Z that is the last byte of a file
// is no part of its text, anywhere else it is an ordinary byte; a line
// longer than the caller's capacity is cut and the rest of it skipped. Lines
// written end with LF, as the host's other programs expect. Every operation returns a DOS or run-time error number, 0 for
// success; a write error is kept and returned by TextClose, so a file whose
// content did not all reach the disk is never reported as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/memory.h"

namespace platform {

enum class FileMode { kClosed, kInput, kOutput };

struct TextFile {
  std::string name;  // as bound, DOS style
  FileMode mode = FileMode::kClosed;
  int fd = -1;
  std::string data;   // input read so far, or output not yet written
  size_t pos = 0;     // next input byte in data
  bool at_end = false;  // input: no more bytes in the file
  int write_error = 0;  // first write error, returned by TextClose
};

int TextReset(TextFile& f);    // opens an existing file for reading
int TextRewrite(TextFile& f);  // creates or empties a file for writing
// Opens a file for writing at its end, creating it when it is missing; a
// file another program creates at the same moment is appended to, never
// emptied.
int TextAppendOrCreate(TextFile& f);
// Creates a file that must not exist yet (80, file exists, when it does),
// so that nothing already stored is ever written over.
int TextCreateNew(TextFile& f);
// Creates or empties a file that only its owner may read and write: a
// symbolic link in its place is refused (access denied) rather than
// followed, and so is an existing file of another user; an existing file of
// this user is made private before anything is written into it.
int TextRewritePrivate(TextFile& f);
// Creates a new file that only its owner may read and write, named f.name
// followed by "." and six letters or digits chosen so that no file or link
// of that name exists yet: an existing file is never opened and a link never
// followed. On success f.name is the new file's name; on failure f.name is
// left as it was.
int TextCreateUniquePrivate(TextFile& f);
// The same for a file every user may read as the site's umask allows (a
// stored article written under a temporary name before it gets its own).
int TextCreateUnique(TextFile& f);
// Opens the program's standard input for reading (a copy of it, so that
// closing f leaves the standard input itself open), f.name "standard input".
int TextResetStandardInput(TextFile& f);
int TextClose(TextFile& f);    // flushes and closes; 103 when not open

// True when no more text can be read (end of file, or a Ctrl-Z as its last
// byte).
bool TextEof(TextFile& f);

enum class LineEnd {
  kAny,             // CR LF, lone CR or lone LF ends a line
  kLineFeed,        // only LF ends a line; a CR stays in it
  kCarriageReturn,  // only CR ends a line (a LF right after it is skipped)
};

// Reads one line into *line, at most capacity bytes; the rest of a longer
// line is skipped. A read error is the run time's input/output error stop.
void TextReadLine(TextFile& f, std::string* line, size_t capacity, LineEnd end = LineEnd::kAny);

// The whole text of a file in one block of memory.
struct TextBlock {
  TableMemory memory;
  size_t size = 0;
  std::string_view text() const { return {memory.data(), size}; }
};

// Reads the rest of a file open for input, up to its end, into *block (one
// read for a file that does not change meanwhile). The bytes are as in the
// file: a final Ctrl-Z is still there. A read error is the run time's
// input/output error stop, as in TextReadLine.
void TextReadAll(TextFile& f, TextBlock* block);

// The lines of a text held in memory, ended as TextReadLine ends them with
// LineEnd::kAny: CR LF, a lone CR or a lone LF; a Ctrl-Z that is the last
// byte of the text is no part of it. Lines are views into the text.
class TextLines {
 public:
  explicit TextLines(std::string_view text);
  // The next line, or false at the end of the text.
  bool Next(std::string_view* line);

 private:
  const char* at_;
  const char* end_;
  bool has_cr_;  // whether the text holds a CR at all
};

// Write text, or text and LF. A failure is kept for TextClose.
void TextWrite(TextFile& f, std::string_view text);
void TextWriteLine(TextFile& f, std::string_view text);

// Writes the buffered output and asks the disk to keep it (fsync).
int TextFlush(TextFile& f);

}  // namespace platform
