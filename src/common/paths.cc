#include "common/paths.h"

#include "common/console.h"
#include "common/text.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace common {

char SwitchChar = '/';
char PathSeparator = '/';

namespace {

// The test both units use: a file that can be opened for reading. A file
// that is only readable to this user (a configuration owned by the site's
// administrator) is found, where an open for writing would miss it.
bool CanOpen(std::string_view path) {
  return !path.empty() && platform::CanOpenForReading(path);
}

}  // namespace

void StartPaths() {
  SwitchChar = platform::SwitchChar();
  PathSeparator = SwitchChar == '/' ? '\\' : '/';
}

std::string ToDosPath(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '|') c = PathSeparator;
  return out;
}

std::string InDirectory(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += PathSeparator;
  return out + std::string(name);
}

bool FileExists(std::string_view path) { return CanOpen(path); }

uint16_t DosVersion() { return static_cast<uint16_t>(platform::DosVersion()); }

bool SearchFile(std::string_view name, std::string* path) {
  std::string bare = Cut(name, kTextCapacity);
  *path = bare;
  if (CanOpen(bare)) return true;

  const std::string& block = platform::EnvironmentBlock();
  uint16_t length = static_cast<uint16_t>(block.size() < 32767 ? block.size() : 32767);
  uint16_t end = SearchBytes(block.data(), length, "\0\0", 2);
  if (end == kNotFound) return false;

  if (DosVersion() >= 0x0300 && static_cast<size_t>(end) + 4 < block.size()) {
    // The program's path is taken whole, however deep the folder it lies in.
    std::string_view program(block.data() + end + 4, block.size() - (end + 4));
    size_t len = program.find('\0');
    if (len != std::string_view::npos) {
      program = program.substr(0, len);
      size_t last = program.find_last_of("/\\");
      std::string_view directory = last == std::string_view::npos ? std::string_view() : program.substr(0, last + 1);
      std::string candidate = InDirectory(directory, bare);
      if (!directory.empty() && CanOpen(candidate)) {
        *path = candidate;
        return true;
      }
    }
  }

  // PATH must stand at the start of the block or right after a zero byte.
  size_t from = 0;
  size_t hit = std::string::npos;
  while (from < end) {
    uint16_t at = SearchBytes(block.data() + from, static_cast<uint16_t>(end + 1 - from), "PATH=", 5);
    if (at == kNotFound) break;
    size_t pos = from + at;
    if (pos == 0 || block[pos - 1] == '\0') {
      hit = pos;
      break;
    }
    from = pos + 1;
  }
  if (hit != std::string::npos) {
    size_t i = hit + 5;
    for (;;) {
      size_t stop = i;
      while (stop < block.size() && block[stop] != platform::kPathListSeparator && block[stop] != '\0') ++stop;
      if (stop > i) {
        std::string candidate = InDirectory(block.substr(i, stop - i), bare);
        if (CanOpen(candidate)) {
          *path = candidate;
          return true;
        }
      }
      if (stop >= block.size() || block[stop] == '\0') break;
      i = stop + 1;
    }
  }
  *path = bare;
  return false;
}

}  // namespace common
