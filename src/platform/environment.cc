/*
 * Gives the programs a DOS view of their surroundings, built from the host's environ, the
 * /proc/self/exe link and main's arguments. The arguments are the state kept here, and the list is
 * empty until SetProgramArguments has run. Lookups that find nothing return an empty string, not
 * an error.
 */
#include "platform/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host.h"

extern char** environ;

namespace platform {

namespace {

std::vector<std::string> arguments;

std::string ProgramPath() {
  std::string buf(4096, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return {};
    // readlink cuts a long path short without an error, so a completely filled buffer may hold
    // only part of it: double the size and ask again.
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

const std::string& EnvironmentBlock() { return host::EnvironmentBlock(); }

namespace host {

std::string ProcessEnvironmentBlock() {
  std::string b;
  for (char** e = environ; e && *e; ++e) {
    b += *e;
    b += '\0';
  }
  // An empty environment still needs two zero bytes before the count; otherwise the loop's last
  // string has supplied the first.
  if (b.empty()) b += '\0';
  b += '\0';
  // The count 1, low byte first. With only A=1 set the block is "A=1", 0, 0, 1, 0, path, 0.
  b += '\1';
  b += '\0';
  b += ProgramPath();
  b += '\0';
  return b;
}

}  // namespace host

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string ProgramDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  // A program directly in the root keeps "/", where cutting at the slash would leave nothing.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FindOnPath(const std::string& name) {
  std::string list = GetEnv("PATH");
  size_t start = 0;
  for (;;) {
    size_t end = list.find(kPathListSeparator, start);
    std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty PATH entry is skipped, not taken as the current folder.
    if (!dir.empty()) {
      std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
      struct stat st;
      // Folders usually have the execute bit too, so access alone would accept them.
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

char SwitchChar() { return '-'; }

int DosVersion() { return 5 * 256 + 0; }

const std::vector<std::string>& ProgramArguments() { return arguments; }

void SetProgramArguments(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and the range stays empty.
  arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}


}  // namespace platform
