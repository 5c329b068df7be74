#include "platform/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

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

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

namespace {

// The entry of directory dir whose name matches name without regard to case.
bool FindNoCase(const std::string& dir, std::string_view name, std::string* found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (SameNameNoCase(e->d_name, name)) {
      *found = e->d_name;
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

}  // namespace

std::string ResolveCase(const std::string& host_path) {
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
