#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace platform {

std::string DriveDirectory(char letter) {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string name = "DRELLO_DRIVE_";
  name += upper;
  const char* value = std::getenv(name.c_str());
  if (value && *value) return value;
  return "/";
}

std::string HostPath(std::string_view dos_path) {
  std::string out;
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(rest[0]))) {
    out = DriveDirectory(rest[0]);
    rest.remove_prefix(2);
    if (!out.empty() && out.back() != '/') out += '/';
    // "C:\x" and "C:x" both name x in the drive's directory.
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
  }
  out.reserve(out.size() + rest.size());
  for (char c : rest) out += (c == '\\') ? '/' : c;
  return out;
}

namespace {

std::string Fold(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The names of a directory folded to lower case, read once and read again
// only when the directory has changed since (its modification time). Looking
// a name up without regard to case then costs one stat of the directory,
// not a read of all of it, so making thousands of entries in one directory
// stays linear. Only absolute directories are kept: the current directory
// may change.
struct FoldedDirectory {
  timespec modified = {};
  std::unordered_map<std::string, std::string> names;  // folded -> on disk
};

std::unordered_map<std::string, FoldedDirectory>& Folded() {
  static std::unordered_map<std::string, FoldedDirectory> cache;
  return cache;
}

constexpr size_t kFoldedDirectories = 64;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool ReadNames(const std::string& dir, std::unordered_map<std::string, std::string>* names) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) names->emplace(Fold(e->d_name), e->d_name);
  closedir(d);
  return true;
}

// The entry of directory dir whose name matches name without regard to case.
bool FindNoCase(const std::string& dir, std::string_view name, std::string* found) {
  std::unordered_map<std::string, std::string> uncached;
  const std::unordered_map<std::string, std::string>* names = &uncached;
  struct stat st;
  if (!dir.empty() && dir[0] == '/' && stat(dir.c_str(), &st) == 0) {
    auto& cache = Folded();
    auto it = cache.find(dir);
    if (it == cache.end() || !SameTime(it->second.modified, st.st_mtim)) {
      if (cache.size() >= kFoldedDirectories) cache.clear();
      FoldedDirectory fresh;
      fresh.modified = st.st_mtim;
      if (!ReadNames(dir, &fresh.names)) return false;
      it = cache.insert_or_assign(dir, std::move(fresh)).first;
    }
    names = &it->second.names;
  } else if (!ReadNames(dir, &uncached)) {
    return false;
  }
  auto hit = names->find(Fold(name));
  if (hit == names->end()) return false;
  *found = hit->second;
  return true;
}

}  // namespace

void NoteNewEntry(const std::string& host_path) {
  size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return;
  std::string dir = host_path.substr(0, slash + 1);
  auto it = Folded().find(dir);
  if (it == Folded().end()) return;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    Folded().erase(it);
    return;
  }
  // This program's own change: the table stays valid with the new entry.
  it->second.names.emplace(Fold(host_path.substr(slash + 1)), host_path.substr(slash + 1));
  it->second.modified = st.st_mtim;
}

std::string ResolveCase(const std::string& host_path) {
  struct stat st;
  if (lstat(host_path.c_str(), &st) == 0) return host_path;
  // Mostly only the last name is not there as written (a file or folder
  // about to be made): when its folder is, look up that one name alone.
  size_t slash = host_path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && slash + 1 < host_path.size()) {
    std::string dir = host_path.substr(0, slash + 1);
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string found;
      if (FindNoCase(dir, std::string_view(host_path).substr(slash + 1), &found)) return dir + found;
      return host_path;
    }
  }
  std::string out;
  size_t i = 0;
  while (i < host_path.size() && host_path[i] == '/') out += host_path[i++];
  while (i < host_path.size()) {
    size_t end = host_path.find('/', i);
    if (end == std::string::npos) end = host_path.size();
    std::string_view part(host_path.data() + i, end - i);
    std::string dir = out;
    if (!part.empty() && part != "." && part != "..") {
      std::string candidate = out + std::string(part);
      struct stat st;
      std::string found;
      if (lstat(candidate.c_str(), &st) != 0) {
        if (FindNoCase(dir, part, &found)) {
          out += found;
        } else {
          out += host_path.substr(i);  // nothing matches: keep the rest as written
          return out;
        }
      } else {
        out += part;
      }
    } else {
      out += part;
    }
    if (end < host_path.size()) out += '/';
    i = end + 1;
  }
  return out;
}

}  // namespace platform
