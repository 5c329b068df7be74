// The paths of an installation: the drive, the base folder and the six
// working paths derived from it, kept in the form the user types them
// (drive letter, ":", components separated by "/").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace install {

struct InstallPaths {
  char drive = 'C';
  std::string base;      // always with its drive letter and ":" in front
  std::string spool;
  std::string libs;
  std::string log_file;  // a file, not a folder
  std::string sig;
  std::string news;
  std::string pub;
};

// A typed path with every "\" turned into "/".
std::string TypedPath(std::string_view typed);

// True when the path begins with a drive letter and ":".
bool HasDriveLetter(std::string_view path);

// The drive letter and ":" put in front of a path that has none of its own.
std::string WithDrive(char drive, std::string_view path);

// The base path as the menu keeps it: with its drive, ending in one "/".
void ApplyBaseRules(InstallPaths* paths);

// Spool, libs, log file, sig and news paths derived from the base. The
// public path follows the base only when with_public is set (on entry to the
// menu, not after a base change).
// Which paths DeriveFromBase sets.
enum class Derive : uint8_t { kAll, kWithoutPublic };
void DeriveFromBase(InstallPaths* paths, Derive which);

// The path without its trailing separators (the drive part stays).
std::string WithoutTrailingSeparators(std::string_view path);

// Where a path lies on this machine ("C:/srv/x" with drive C at "/" is
// "/srv/x").
std::string HostPathOf(std::string_view path);

}  // namespace install
