#include "grpdirs/grpdirs.h"

#include <unordered_map>
#include <unordered_set>

#include "common/config.h"
#include "common/console.h"
#include "common/text.h"
#include "news/active.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace {

// File names are matched without regard to case, so a directory that does
// not exist as written is only known to be missing after its parent has been
// read through; with thousands of groups in one hierarchy (alt.*) that would
// read the parent once per new group. So each parent is read once, its names
// kept folded to lower case, and the names made here added: a name that is
// not among them is missing. A name that is there is still checked by
// DirectoryExists, the authority on what can be used as a directory.
struct ParentListing {
  bool listed = false;
  std::unordered_set<std::string> names;
};
std::unordered_map<std::string, ParentListing> listings;

ParentListing& ListingOf(const std::string& parent) {
  ParentListing& listing = listings[LowerCase(parent)];
  if (listing.listed) return listing;
  platform::SearchRec rec;
  int code = platform::FindFirst(parent + "\\*", platform::kAttrAnyFile, &rec, false);
  // A parent that cannot be read proves nothing; it is tried again next time.
  if (code != platform::kOk && code != platform::kNoMoreFiles) return listing;
  listing.listed = true;
  for (; code == platform::kOk; code = platform::FindNext(&rec)) listing.names.insert(LowerCase(rec.name));
  return listing;
}

// False only when the directory is known to be missing.
bool MayExist(const std::string& directory, std::string* parent, std::string* name) {
  size_t cut = directory.find_last_of('\\');
  if (cut == std::string::npos) return true;
  *parent = directory.substr(0, cut);
  *name = LowerCase(directory.substr(cut + 1));
  const ParentListing& listing = ListingOf(*parent);
  return !listing.listed || listing.names.count(*name) != 0;
}

}  // namespace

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
  std::string parent, name;
  if (MayExist(directory, &parent, &name) && DirectoryExists(directory)) {
    ColorWrite(0, 0, 0, 0, "Directory \"" + directory + "\" already exists.", kLineEnd);
    return;
  }
  ColorWrite(0, 0, 0, 0, "Creating \"" + directory + "\"...", kNothing);
  // The user sees which directory is being made even if making it hangs.
  platform::FlushScreen();
  int code = platform::MakeDirectory(directory);
  if (code == 0) {
    if (!parent.empty()) listings[LowerCase(parent)].names.insert(name);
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
