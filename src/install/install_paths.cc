/*
 * Builds the paths of an installation from a typed base by working on the text alone, apart from
 * the last step to a host path. ApplyBaseRules has to run before DeriveFromBase, which appends
 * bare names and needs the base to end in "/".
 */
#include "install/install_paths.h"

#include <cctype>

#include "platform/host_path.h"

namespace install {

std::string TypedPath(std::string_view typed) {
  std::string out(typed);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool HasDriveLetter(std::string_view path) {
  // The cast matters for bytes beyond ASCII: isalpha is undefined for a negative char.
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

std::string WithDrive(char drive, std::string_view path) {
  if (HasDriveLetter(path)) return std::string(path);
  return std::string(1, drive) + ":" + std::string(path);
}

void ApplyBaseRules(InstallPaths* paths) {
  // Stripping first leaves exactly one separator: "/srv/x//" on drive C becomes "C:/srv/x", then
  // "C:/srv/x/".
  std::string base = WithoutTrailingSeparators(WithDrive(paths->drive, paths->base));
  paths->base = base + "/";
}

void DeriveFromBase(InstallPaths* paths, Derive which) {
  bool with_public = which == Derive::kAll;
  const std::string& b = paths->base;
  paths->spool = b + "spool";
  paths->libs = b + "lib";
  paths->log_file = b + "spool/logfile";
  paths->sig = b + "sigs";
  paths->news = b + "news";
  if (with_public) paths->pub = b + "public";
}

std::string WithoutTrailingSeparators(std::string_view path) {
  std::string out(path);
  while (!out.empty() && (out.back() == '/' || out.back() == '\\')) out.pop_back();
  return out;
}

std::string HostPathOf(std::string_view path) { return platform::HostPath(path); }

}  // namespace install
