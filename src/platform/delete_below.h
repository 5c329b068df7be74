// Deleting a file below a folder without ever leaving that folder.
//
// The queue tools delete files that a job description names. Whatever such
// a file says, the deletion must stay inside the queue: the file must lie
// below the given folder, reached through real folders only (no symbolic
// link on the way, no "." or ".."), and be a regular file itself. The walk
// opens each folder without following links and deletes relative to the
// last one, so a folder swapped for a link halfway cannot lead it astray.
#pragma once

#include <string_view>

namespace platform {

// Where the DOS-style path lies below root (a DOS-style folder path, which
// may itself be or lie behind a link): 0 when it names a regular file
// reached as above, 2 (file not found) when its folder is reached but the
// file is not there, 3 (path not found) when a folder on the way is
// missing, 5 (access denied) when the path does not lie below root, passes a
// symbolic link or names something other than a regular file, or another
// DOS error number.
int CheckFileBelow(std::string_view root, std::string_view path);

// The same check, then whether this process may delete the file: 0, or the
// check's code, or the DOS error number its deletion would give (its folder
// not writable or searchable by this user, on a read-only disk or marked
// immutable or append-only, the file marked so, or a sticky folder and a
// file of another user). Nothing is changed.
int CheckDeleteBelow(std::string_view root, std::string_view path);

// The same check, then the file is deleted: 0, or the check's code, or the
// DOS error number of the deletion.
int DeleteFileBelow(std::string_view root, std::string_view path);

}  // namespace platform
