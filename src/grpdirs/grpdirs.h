// grpdirs: makes sure every newsgroup of the active file has its directory
// below the news directory, creating each missing level of the dotted name
// (comp.sys.ibm: NEWS/comp, NEWS/comp/sys, NEWS/comp/sys/ibm).
#pragma once

#include <string>
#include <string_view>

namespace grpdirs {

// Creates every level of one group's directory, parents first; folder is
// relative to NEWS in the "|" form (GroupFolder).
void MakeGroupDirectory(std::string_view folder);

// Reports an existing directory, or creates it and reports the outcome; a
// failure ends the program with exit code 1.
void CreateDirectory(const std::string& directory);

// True when the directory can be made the current directory.
bool DirectoryExists(const std::string& directory);

// The program's own work: one report line per level of every group.
void MakeGroupDirectories();

}  // namespace grpdirs
