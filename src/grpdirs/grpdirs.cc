#include "grpdirs/grpdirs.h"

#include <deque>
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

namespace grpdirs {

using common::Cfg;
using common::ClearScreen;
using common::ColorWrite;
using common::DiagnosticLine;
using common::LowerCase;
using common::PathSeparator;
using common::ToDosPath;
using common::kAtCursor;
using common::kBlack;
using common::kKeepColour;
using common::kLineEnd;
using common::kNothing;
using news::GroupEntry;
using news::GroupFolder;
using news::GroupList;

namespace {

// The end of a "Creating ..." line whose folder could not be made, with the
// error's reason, and the end of the program: the groups after it are not
// made.
[[noreturn]] void ReportFailed(int code) {
  {
    DiagnosticLine failed;
    ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, " FAILED. Error " + platform::DosErrorNumber(code), kLineEnd);
  }
  platform::Halt(platform::kExitNotDone);
}

}  // namespace

bool DirectoryExists(const std::string& directory) {
  std::string here = platform::CurrentDirectory();
  bool exists = platform::ChangeDirectory(directory) == 0;
  platform::ChangeDirectory(here);
  return exists;
}

void CreateDirectory(const std::string& directory) {
  if (DirectoryExists(directory)) {
    ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "Directory \"" + directory + "\" already exists.", kLineEnd);
    return;
  }
  ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "Creating \"" + directory + "\"...", kNothing);
  // The user sees which directory is being made even if making it hangs.
  // Into a pipe or a file the line goes out whole once its end is known.
  if (platform::ScreenIsTerminal()) platform::FlushScreen();
  int code = platform::MakeDirectory(directory);
  if (code == 0) {
    ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, " OK", kLineEnd);
    return;
  }
  ReportFailed(code);
}

void MakeGroupDirectory(std::string_view folder) {
  for (size_t bar = folder.find('|'); bar != std::string_view::npos; bar = folder.find('|', bar + 1))
    CreateDirectory(ToDosPath(Cfg().NEWS + "|" + std::string(folder.substr(0, bar))));
  CreateDirectory(ToDosPath(Cfg().NEWS + "|" + std::string(folder)));
}

namespace {

// The news tree as this run knows it, so that a level already met costs no
// system call and a new folder one (mkdir relative to the news folder, held
// open). Each folder met is kept with its path below NEWS as it is on disk
// (its letter case may differ from the group's) and, once a child is looked
// up in it, the names of its entries by their lower-cased form: read from
// disk once for a folder that was there, kept up to date from the start for
// one made here. An entry found to be a folder points at its record, so a
// level met again in any letter case is answered from the table.
//
// The levels of the group before are kept too: groups come mostly in order,
// so the upper levels of a group are usually those of the one before and
// need no lookup at all.
class NewsTree {
 public:
  bool Open() {
    if (!platform::OpenFolder(Cfg().NEWS, &root_)) return false;
    folders_.emplace_back();  // the news folder itself, "" below NEWS
    return true;
  }

  // Reports one level of the current group and makes it when missing.
  // depth counts from 0 and the levels above it were reported just before;
  // name is the level as the group spells it and shown the path shown.
  // False when the level cannot be handled here (its parent's names cannot
  // be read); nothing is then shown.
  bool Level(size_t depth, std::string_view name, const std::string& shown) {
    if (depth < chain_.size() && chain_[depth].name == name) {
      Exists(shown);
      return true;
    }
    chain_.resize(depth);
    uint32_t parent = depth == 0 ? 0 : chain_[depth - 1].folder;
    if (!folders_[parent].names_read && !ReadNames(parent)) return false;
    std::string lower = LowerCase(name);
    auto found = folders_[parent].names.find(lower);
    if (found != folders_[parent].names.end()) {
      Entry& entry = found->second;
      if (entry.folder == kNoFolder) {
        std::string disk = Below(parent, entry.on_disk);
        if (platform::DirectoryIn(root_, disk)) {
          entry.folder = static_cast<uint32_t>(folders_.size());
          folders_.push_back(Folder{std::move(disk), false, {}});
        }
      }
      if (entry.folder != kNoFolder) {
        chain_.push_back({std::string(name), entry.folder});
        Exists(shown);
        return true;
      }
    }
    ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "Creating \"" + shown + "\"...", kNothing);
    // A file, or a folder that cannot be entered, holds the name in some
    // letter case: it cannot be made.
    if (found != folders_[parent].names.end()) Report(platform::kAccessDenied);
    // On a terminal the user sees which directory is being made even if
    // making it hangs; into a file or pipe the output goes in large writes.
    if (platform::ScreenIsTerminal()) platform::FlushScreen();
    std::string disk = Below(parent, name);
    int code = MakeIn(parent, name, disk);
    if (code == 0) {
      uint32_t made = static_cast<uint32_t>(folders_.size());
      folders_.push_back(Folder{std::move(disk), true, {}});  // new, so empty
      folders_[parent].names.emplace(std::move(lower), Entry{std::string(name), made});
      chain_.push_back({std::string(name), made});
    }
    Report(code);
    return true;
  }

 private:
  static constexpr uint32_t kNoFolder = UINT32_MAX;

  struct Entry {
    std::string on_disk;           // the name as it is on disk
    uint32_t folder = kNoFolder;   // its record once known to be a folder
  };
  struct Folder {
    std::string disk;  // its path below NEWS as on disk, "" for NEWS itself
    bool names_read = false;
    std::unordered_map<std::string, Entry> names;  // lower-cased -> entry
  };
  struct Met {
    std::string name;  // the level as the group before spelt it
    uint32_t folder;
  };

  std::string Below(uint32_t parent, std::string_view name) const {
    const std::string& above = folders_[parent].disk;
    if (above.empty()) return std::string(name);
    std::string path;
    path.reserve(above.size() + 1 + name.size());
    path.append(above).append(1, '/').append(name);
    return path;
  }

  // Makes the folder name in the folder parent (disk: its path below
  // NEWS). From the second folder made in a row in one parent on, that
  // parent is held open and the folder made by its name alone: the path is
  // not walked again for each of the many groups of one hierarchy. A parent
  // that cannot be opened that way (a symbolic link on the path) has its
  // folders made by the path below NEWS.
  int MakeIn(uint32_t parent, std::string_view name, const std::string& disk) {
    if (parent != 0 && parent == last_parent_ && parent != held_index_) {
      held_index_ = parent;
      held_open_ = platform::OpenFolderIn(root_, folders_[parent].disk, &held_) == 0;
    }
    last_parent_ = parent;
    if (parent == held_index_ && held_open_) return platform::MakeDirectoryIn(held_, name);
    return platform::MakeDirectoryIn(root_, disk);
  }

  bool ReadNames(uint32_t index) {
    std::vector<std::string> names;
    if (!platform::NamesIn(root_, folders_[index].disk, &names)) return false;
    Folder& folder = folders_[index];
    for (std::string& n : names) {
      std::string key = LowerCase(n);
      folder.names.emplace(std::move(key), Entry{std::move(n)});
    }
    folder.names_read = true;
    return true;
  }

  void Exists(const std::string& shown) {
    ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "Directory \"" + shown + "\" already exists.", kLineEnd);
  }

  void Report(int code) {
    if (code == 0) {
      ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, " OK", kLineEnd);
      return;
    }
    ReportFailed(code);
  }

  platform::Folder root_;
  platform::Folder held_;                // a parent held open, see MakeIn
  uint32_t held_index_ = kNoFolder;      // the folder held_ is (or failed to be)
  bool held_open_ = false;
  uint32_t last_parent_ = kNoFolder;     // where the last folder was made
  std::deque<Folder> folders_;   // [0] is NEWS itself; a deque, so entries stay put
  std::vector<Met> chain_;       // the levels of the group before, top first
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
  // Every path shown starts with NEWS and a separator.
  const std::string base = ToDosPath(Cfg().NEWS + "|");
  std::string shown;
  for (const GroupEntry* g = GroupList; g; g = g->Next()) {
    // The group's levels: the parts of its name between dots (or "|").
    std::string_view name = g->Name();
    bool plain = true;
    for (size_t from = 0; fast && plain;) {
      size_t dot = name.find_first_of(".|", from);
      plain = PlainLevel(name.substr(from, dot == std::string_view::npos ? dot : dot - from));
      if (dot == std::string_view::npos) break;
      from = dot + 1;
    }
    if (!fast || !plain) {
      // Names the tree cannot follow, and every group after them, go the
      // long way: each level asked for by its full path.
      fast = false;
      MakeGroupDirectory(GroupFolder(name));
      continue;
    }
    shown = base;
    size_t depth = 0;
    for (size_t from = 0;; ++depth) {
      size_t dot = name.find_first_of(".|", from);
      std::string_view level = name.substr(from, dot == std::string_view::npos ? dot : dot - from);
      if (depth > 0) shown += PathSeparator;
      shown += level;
      if (!fast || !tree.Level(depth, level, shown)) {
        fast = false;
        CreateDirectory(shown);
      }
      if (dot == std::string_view::npos) break;
      from = dot + 1;
    }
  }
}

}  // namespace grpdirs
