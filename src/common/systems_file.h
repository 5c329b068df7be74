// The systems file L.sys: one line for each neighbour this site calls,
// saying how the neighbour is reached. dialsys, joblist and spoolsum read it
// through this unit only.
//
// A line whose first character is "#" is a comment, an empty line names
// nothing. The fields of a line are separated by single blanks: each field is
// the text before the first blank of what remains, and what remains starts
// after that blank; when no blank is left the field is empty and what remains
// is kept whole. Two blanks in a row therefore make an empty field, and tabs
// are ordinary characters. Lines may end in CR LF, CR or LF.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace common {

// One system line.
struct SystemsEntry {
  std::string name;    // the neighbour's name (the whole line when it has no blank)
  std::string second;  // a word nobody reads
  std::string device;  // "HAYES", "DIRECT" (in any case) or another word
  std::string speed;   // the line's speed in decimal, as written
  std::string dial;    // the modem's dial command
  std::string chat;    // the rest of the line: expect and send words
};

// The path of the systems file, LIBDIR|uucp|<file_name>. dialsys spells the
// name "L.sys", the queue tools "l.sys"; either finds the file.
std::string SystemsFilePath(std::string_view file_name);

// Takes the next field off *rest, as described above.
std::string TakeSystemsField(std::string_view* rest);

// The fields of a system line.
SystemsEntry ParseSystemsLine(std::string_view line);

// The systems file read from its first system line to its last: every
// program that looks at the neighbours goes through it. What a file that is
// not there or cannot be opened means is the caller's to say.
class SystemsFile {
 public:
  explicit SystemsFile(std::string_view path);
  ~SystemsFile();
  SystemsFile(const SystemsFile&) = delete;
  SystemsFile& operator=(const SystemsFile&) = delete;

  const std::string& path() const { return file_.name; }

  // Opens the file: 0, or the DOS error code (no line written).
  int TryOpen();
  // Opens the file; false after fdlib's "Opening" line.
  bool Open();
  // The next system line, passing over comments and empty lines; false at
  // the end of the file.
  bool Next(SystemsEntry* entry);
  // Closes the file; false after fdlib's "Closing" line.
  bool Close();

 private:
  platform::TextFile file_;
};

}  // namespace common
