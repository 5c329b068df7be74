#include "common/paths.h"

#include "common/console.h"
#include "common/text.h"
#include "platform/environment.h"
#include "platform/files.h"

char SwitchChar = '/';
char PathSeparator = '\\';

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

void StartFileLocation() {}

std::string ToDosPath(std::string_view text) {
  std::string out = Cut(text, kPathCapacity);
  for (char& c : out)
    if (c == '|') c = PathSeparator;
  return out;
}

bool FileExists(std::string_view path) { return CanOpen(Cut(path, kPathCapacity)); }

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
    const char* program = block.data() + end + 4;
    size_t room = block.size() - (end + 4);
    uint16_t len = SearchBytes(program, static_cast<uint16_t>(room < 100 ? room : 100), "\0", 1);
    if (len != kNotFound) {
      std::string candidate = WithBackslash(DirectoryOf(std::string_view(program, len))) + bare;
      if (CanOpen(candidate)) {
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
        std::string candidate = WithBackslash(block.substr(i, stop - i)) + bare;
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
