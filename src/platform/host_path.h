// Where a DOS-style path lies on this machine.
//
// The programs name files the way DOS does: an optional drive letter and
// colon, then components separated by "\" (or "/"). A drive letter stands for
// a host directory: "/" unless the environment variable DRELLO_DRIVE_<LETTER>
// names another one. File names are matched without regard to letter case,
// as on DOS, but only when the name as written does not exist: the exact name
// costs a single system call, the case-insensitive search a directory read.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The host directory a drive letter stands for.
std::string DriveDirectory(char letter);

// The host path of a DOS-style path: the drive letter replaced by its host
// directory and every "\" turned into "/". Letter case is kept as written.
std::string HostPath(std::string_view dos_path);

// The host path with every component that does not exist as written replaced
// by the entry of its directory that matches it without regard to case. The
// components after the first one that matches nothing are kept as written.
std::string ResolveCase(const std::string& host_path);

// Tells the case-insensitive lookup that this program has just made the
// entry host_path, so that its table of the directory's names stays valid.
void NoteNewEntry(const std::string& host_path);

}  // namespace platform
