#include "grpdirs/grpdirs.h"

#include "common/config.h"
#include "common/console.h"
#include "common/text.h"
#include "news/active.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/files.h"
#include "platform/screen.h"

std::string GroupRelativePath(std::string_view group_name) {
  std::string path(group_name);
  for (char& c : path)
    if (c == '.') c = '\\';
  return path;
}

bool DirectoryExists(const std::string& directory) {
  std::string here = platform::CurrentDirectory();
  bool exists = platform::ChangeDirectory(directory) == 0;
  platform::ChangeDirectory(here);
  return exists;
}

void CreateDirectory(const std::string& directory) {
  if (DirectoryExists(directory)) {
    ColorWrite(0, 0, 0, 0, "Directory \"" + directory + "\" already exists.", kLineEnd);
    return;
  }
  ColorWrite(0, 0, 0, 0, "Creating \"" + directory + "\"...", kNothing);
  // The user sees which directory is being made even if making it hangs.
  platform::FlushScreen();
  int code = platform::MakeDirectory(directory);
  if (code == 0) {
    ColorWrite(0, 0, 0, 0, " OK", kLineEnd);
    return;
  }
  ColorWrite(0, 0, 0, 0, " FAILED. Error " + IntToText(code), kLineEnd);
  platform::Halt(0);
}

void MakeGroupDirectory(std::string_view relative_path) {
  std::string prefix = config::NEWS + "\\";
  std::string_view rest = relative_path;
  for (size_t slash = rest.find('\\'); slash != std::string_view::npos; slash = rest.find('\\')) {
    std::string component(rest.substr(0, slash));
    rest.remove_prefix(slash + 1);
    CreateDirectory(prefix + component);
    prefix += component + "\\";
  }
  CreateDirectory(prefix + std::string(rest));
}

void MakeGroupDirectories() {
  ClearScreen();
  for (const GroupEntry* g = GroupList; g; g = g->Next) MakeGroupDirectory(GroupRelativePath(g->Name));
}
