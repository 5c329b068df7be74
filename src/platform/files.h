// File and directory services, by DOS-style path. Every result is a DOS
// error number (0 for success), so the callers report what DOS would.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// True when path names an existing regular file that can be opened for
// reading.
bool CanOpenForReading(std::string_view path);

struct FileInfo {
  bool is_directory = false;
  bool is_regular = false;  // a plain file (not a folder, device or pipe)
  int64_t size = 0;
  time_t modified = 0;
};
int GetFileInfo(std::string_view path, FileInfo* info);
// The same for a host path taken exactly as written: no drive letter, no
// "\" separator, no letter-case lookup (which would read the folders on
// the way).
int GetHostFileInfo(std::string_view host_path, FileInfo* info);

// Tells one version of a file from another: a file written in place or
// replaced by a rename since has another version.
struct FileVersion {
  uint64_t device = 0, inode = 0;
  int64_t size = -1, modified_ns = 0;
  bool operator==(const FileVersion&) const = default;
};
// The version of the file path names now; an error number when there is none.
int GetFileVersion(std::string_view path, FileVersion* version);

int DeleteFile(std::string_view path);
int MakeDirectory(std::string_view path);
int ChangeDirectory(std::string_view path);
std::string CurrentDirectory();

// Copies the file from to the file to (both DOS-style paths) and gives it
// the source's permission bits. The copy is written under a fresh name in
// the target's folder and then renamed over the target, so a program that is
// running from the target, or a reader of it, never sees a half-written file.
int CopyFile(std::string_view from, std::string_view to);

// Gives the complete file from (a temporary name in the same folder) the
// name to, only when no file or link of that name exists: an existing file
// is never replaced (80, file exists). On success from no longer exists.
int MoveToNewName(std::string_view from, std::string_view to);

// Adds text and a line end to the end of the file path as one whole line,
// or nothing: the file is created when missing, never opened through a
// symbolic link and only when it is a regular file (access denied for a
// link, a FIFO, a device or a folder), the line goes out in one write, and
// a write that fails or stops short cuts the file back to its old length.
// A last line of the file that has no line end (left by a program that
// stopped while writing it) is ended first, so the new line never joins it.
int AppendWholeLine(std::string_view path, std::string_view text);

// True when a name of path below root (both DOS-style, root a leading part
// of path) is a symbolic link; names that do not exist are no links.
bool LinkBelow(std::string_view root, std::string_view path);

// Free bytes on the file system of the drive's host directory, or -1.
int64_t DiskFree(char drive_letter);

// The host path that path names now: case resolved when the name as written
// does not exist.
std::string ExistingHostPath(std::string_view path);

}  // namespace platform
