#include "grpdirs/grpdirs.h"

#include <unordered_map>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "common/text.h"
#include "common/paths.h"
#include "news/active.h"
#include "news/article_path.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "platform/screen.h"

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

void MakeGroupDirectory(std::string_view folder) {
  for (size_t bar = folder.find('|'); bar != std::string_view::npos; bar = folder.find('|', bar + 1))
    CreateDirectory(ToDosPath(config::NEWS + "|" + std::string(folder.substr(0, bar))));
  CreateDirectory(ToDosPath(config::NEWS + "|" + std::string(folder)));
}

namespace {

// The news tree as this run knows it, so that each level of each group
// costs no system call once known, and a new folder one (mkdir relative to
// the news folder, held open). Each level met is kept with the folder it
// names on disk (its letter case may differ from the group's), and each
// folder, once a child is looked up in it, with the names of its entries:
// read from disk once for a folder that was there, kept up to date from the
// start for one made here.
class NewsTree {
 public:
  bool Open() { return platform::OpenFolder(config::NEWS, &root_); }

  // Reports one level (relative: its path below NEWS as the group spells
  // it, "comp/sys"; shown: the path shown) and makes it when missing.
  // False when the level cannot be handled here (its parent's names cannot
  // be read); nothing is then shown.
  bool Level(const std::string& relative, const std::string& shown) {
    if (known_.count(relative)) {
      ColorWrite(0, 0, 0, 0, "Directory \"" + shown + "\" already exists.", kLineEnd);
      return true;
    }
    size_t slash = relative.find_last_of('/');
    std::string parent_disk = slash == std::string::npos ? "" : known_.at(relative.substr(0, slash));
    std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    Folder& parent = folders_[parent_disk];
    if (!parent.names_read) {
      std::vector<std::string> names;
      if (!platform::NamesIn(root_, parent_disk, &names)) return false;
      for (std::string& n : names) parent.names.emplace(LowerCase(n), std::move(n));
      parent.names_read = true;
    }
    std::string disk_prefix = parent_disk.empty() ? "" : parent_disk + "/";
    auto found = parent.names.find(LowerCase(name));
    if (found != parent.names.end()) {
      std::string disk = disk_prefix + found->second;
      if (platform::DirectoryIn(root_, disk)) {
        known_.emplace(relative, disk);
        ColorWrite(0, 0, 0, 0, "Directory \"" + shown + "\" already exists.", kLineEnd);
        return true;
      }
    }
    ColorWrite(0, 0, 0, 0, "Creating \"" + shown + "\"...", kNothing);
    // A file, or a folder that cannot be entered, holds the name in some
    // letter case: it cannot be made.
    if (found != parent.names.end()) Report(platform::kAccessDenied);
    // On a terminal the user sees which directory is being made even if
    // making it hangs; into a file or pipe the output goes in large writes.
    if (platform::ScreenIsTerminal()) platform::FlushScreen();
    std::string disk = disk_prefix + name;
    int code = platform::MakeDirectoryIn(root_, disk);
    if (code == 0) {
      parent.names.emplace(LowerCase(name), name);
      folders_[disk].names_read = true;  // new, so empty
      known_.emplace(relative, disk);
    }
    Report(code);
    return true;
  }

 private:
  struct Folder {
    bool names_read = false;
    std::unordered_map<std::string, std::string> names;  // lower-cased -> on disk
  };

  void Report(int code) {
    if (code == 0) {
      ColorWrite(0, 0, 0, 0, " OK", kLineEnd);
      return;
    }
    ColorWrite(0, 0, 0, 0, " FAILED. Error " + IntToText(code), kLineEnd);
    platform::Halt(0);
  }

  platform::Folder root_;
  std::unordered_map<std::string, std::string> known_;  // level as spelt -> folder on disk
  std::unordered_map<std::string, Folder> folders_;     // folder on disk -> its names
};

// True for a level name the tree can take as it stands: not empty, not
// "." or "..", no separator.
bool PlainLevel(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

void MakeGroupDirectories() {
  ClearScreen();
  NewsTree tree;
  bool fast = tree.Open();
  for (const GroupEntry* g = GroupList; g; g = g->Next()) {
    // The group's folder below NEWS in the "|" form, one level per part.
    const std::string folder = GroupFolder(g->Name());
    std::string_view name = folder;
    // Each level: its path below NEWS as the group spells it, and as shown.
    std::string relative, shown;
    bool plain = true;
    for (size_t from = 0; fast && plain;) {
      size_t dot = name.find('|', from);
      std::string_view level = name.substr(from, dot == std::string_view::npos ? dot : dot - from);
      plain = PlainLevel(level);
      if (dot == std::string_view::npos) break;
      from = dot + 1;
    }
    if (!fast || !plain) {
      // Names the tree cannot follow, and every group after them, go the
      // long way: each level asked for by its full path.
      fast = false;
      MakeGroupDirectory(folder);
      continue;
    }
    for (size_t from = 0;;) {
      size_t dot = name.find('|', from);
      std::string_view level = name.substr(from, dot == std::string_view::npos ? dot : dot - from);
      if (!relative.empty()) relative += '/';
      relative += level;
      shown = ToDosPath(config::NEWS + "|" + std::string(name.substr(0, dot)));
      if (!fast || !tree.Level(relative, shown)) {
        fast = false;
        CreateDirectory(shown);
      }
      if (dot == std::string_view::npos) break;
      from = dot + 1;
    }
  }
}
