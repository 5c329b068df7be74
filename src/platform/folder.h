// Directories held open while many names inside them are used: lookups and
// reads by a name relative to the open directory walk one component, not
// the whole path, which matters when a program visits thousands of files of
// one directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Folder {
  int handle = -1;  // the open directory, -1 when none

  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();
};

// Opens the directory a DOS-style path names, its letter case resolved as
// for files; false (and the folder closed) when there is none or it cannot
// be opened.
bool OpenFolder(std::string_view path, Folder* folder);
void CloseFolder(Folder* folder);

// Size and DOS packed date and time of a file.
struct FileStamp {
  int64_t size = 0;
  uint16_t date = 0;
  uint16_t time = 0;
};

// The file named exactly name (no case lookup) in an open folder: true and
// its stamp when it exists and is not a directory. With follow_links false
// only a regular file counts, never a symbolic link.
bool StatInFolder(const Folder& folder, std::string_view name, FileStamp* stamp, bool follow_links = true);

// Opens the file named exactly name in an open folder and reads at most
// limit bytes from its start into *text, with its stamp taken from the open
// file. False when it cannot be opened, is a directory, or a read fails.
bool ReadInFolder(const Folder& folder, std::string_view name, size_t limit, std::string* text,
                  FileStamp* stamp);

// Opens the regular file named exactly name in an open folder without
// following a symbolic link and reads at most limit bytes from its start,
// with its stamp; 0, 2 (file not found), 5 (access denied) for a link or
// anything but a regular file, or another DOS error number.
int ReadFileInFolder(const Folder& folder, std::string_view name, size_t limit, std::string* text,
                     FileStamp* stamp);

// Opens the folder relative ("a/b") names below an open folder, one name at
// a time, never through a symbolic link: 0, 3 (path not found) when a name
// on the way is missing, 5 (access denied) when one is a symbolic link or
// not a folder, or another DOS error number. The folder is closed on
// failure.
int OpenFolderIn(const Folder& parent, std::string_view relative, Folder* folder);

// True when relative (a path below an open folder) names a directory that
// may be entered, as a change of directory into it would succeed.
bool DirectoryIn(const Folder& folder, std::string_view relative);

// Makes the directory relative below an open folder, its parents already
// there; 0, or the DOS error number MakeDirectory gives: 5 (access denied)
// when the name exists, 3 (path not found) when a parent is missing.
int MakeDirectoryIn(const Folder& folder, std::string_view relative);

// The names of the entries of the directory relative below an open folder
// ("" for the folder itself), without "." and ".."; false when it cannot be
// read.
bool NamesIn(const Folder& folder, std::string_view relative, std::vector<std::string>* names);

// One entry of an open folder as ListFolder gives it.
struct FolderEntry {
  std::string name;
  bool regular = false;   // a regular file itself, not a link, folder, device or pipe
  int64_t modified = 0;   // its modification time, seconds since 1970
};

// Reads the entries of an open folder once, in the order the folder keeps
// them, and gives those whose name wanted accepts, each looked at without
// following a symbolic link (one system call per name accepted, none for
// the others). A name that goes away meanwhile is left out. 0, or the DOS
// error number that stopped the reading: a folder not read to its end is
// never taken for a whole one.
int ListFolder(const Folder& folder, const std::function<bool(std::string_view name)>& wanted,
               std::vector<FolderEntry>* entries);

// Removes the file named exactly name from an open folder (a symbolic link
// by that name is removed itself, never what it points to; a folder is
// refused with 5, access denied). 0, 2 when there is no such name, or
// another DOS error number.
int DeleteInFolder(const Folder& folder, std::string_view name);

}  // namespace platform
