// The path convention and file location.
//
// Paths below a configured directory are written with "|" between their
// parts and turned into real paths by ToDosPath just before use; that is the
// one way the programs build a path, so every path shown is the path as it
// lies on disk, with "/". Paths are never cut: a path too long for the host
// fails when it is used, with "path too long". SearchFile finds a companion
// file in the current directory, the running program's directory and the
// PATH directories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The switch character and the directory separator that goes with it.
extern char SwitchChar;
extern char PathSeparator;

// The paths unit's start-up step: reads the switch character.
void StartPaths();

// "|" replaced by PathSeparator ("/"), the whole text.
std::string ToDosPath(std::string_view text);

// name inside directory: joined by PathSeparator, or as they stand when
// directory already ends in a separator (or is empty).
std::string InDirectory(std::string_view directory, std::string_view name);

// True when the path names a file that can be opened.
bool FileExists(std::string_view path);

// Looks for a bare file name; *path is where it was found, or the name.
bool SearchFile(std::string_view name, std::string* path);

uint16_t DosVersion();

}  // namespace common
