#include "common/systems_file.h"

#include "common/config.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"

namespace common {

std::string SystemsFilePath(std::string_view file_name) {
  return ToDosPath(Cfg().LIBDIR + "|uucp|" + std::string(file_name));
}

std::string TakeSystemsField(std::string_view* rest) {
  size_t blank = rest->find(' ');
  if (blank == std::string_view::npos) return "";
  std::string field(rest->substr(0, blank));
  rest->remove_prefix(blank + 1);
  return field;
}

SystemsEntry ParseSystemsLine(std::string_view line) {
  SystemsEntry entry;
  std::string_view rest = line;
  // A line of one word still names its system (the queue tools list it).
  if (rest.find(' ') == std::string_view::npos) {
    entry.name = std::string(rest);
    return entry;
  }
  entry.name = TakeSystemsField(&rest);
  entry.second = TakeSystemsField(&rest);
  entry.device = TakeSystemsField(&rest);
  entry.speed = TakeSystemsField(&rest);
  entry.dial = TakeSystemsField(&rest);
  entry.chat = std::string(rest);
  return entry;
}


SystemsFile::SystemsFile(std::string_view path) { FdAssign(file_, path); }

SystemsFile::~SystemsFile() {
  if (file_.mode != platform::FileMode::kClosed) platform::TextClose(file_);
}

int SystemsFile::TryOpen() { return platform::TextReset(file_); }

bool SystemsFile::Open() { return FdReset(file_); }

namespace {

// True for a line that names no system: empty, or a comment.
bool IsSystemsComment(std::string_view line) { return line.empty() || line[0] == '#'; }

}  // namespace

bool SystemsFile::Next(SystemsEntry* entry) {
  std::string line;
  while (!platform::TextEof(file_)) {
    // Whole: a long chat script (a long password) is never cut.
    platform::TextReadLine(file_, &line, kWholeLine);
    if (IsSystemsComment(line)) continue;
    *entry = ParseSystemsLine(line);
    return true;
  }
  return false;
}

bool SystemsFile::Close() { return FdClose(file_); }

}  // namespace common
