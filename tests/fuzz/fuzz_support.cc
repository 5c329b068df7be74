/*
 * Gives each fuzz target a throwaway site on disk and a way to run program code in-process many
 * times over. Init must come first: it makes the folder that the path, write and listing helpers
 * build on, and it installs the handler that turns a program end into an exception. Run then
 * catches that exception, so one input's exit does not stop the fuzzer, and it leaves the captured
 * text for Output. Targets compare two SiteFiles listings, taken before and after a Run, to see
 * what the code did to the disk.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "fakes/platform_fakes.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"

using common::LoadConfiguration;
using common::StartConsole;
using common::StartPaths;

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Empty until Init has made the folder, then unchanged; every site path is built from it.
std::string site_root;
std::string output;

// Halt's way back to Run.
struct ProgramEnded {
  int code;
};

// Installed by Init as the process-end handler. Throwing unwinds the program code, so its local
// objects are destroyed on the way back to Run.
void ThrowEnd(int code) { throw ProgramEnded{code}; }

void RemoveSite() {
  if (!site_root.empty()) {
    std::error_code ignored;
    fs::remove_all(site_root, ignored);
  }
}

std::set<int> OpenDescriptors() {
  std::set<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return fds;
  int own = dirfd(dir);
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    int fd = std::atoi(e->d_name);
    // The descriptor opendir holds for this very listing is left out, since it is closed before
    // the set is returned.
    if (fd != own) fds.insert(fd);
  }
  closedir(dir);
  return fds;
}

// Walks depth first and adds folders as well as files. A folder that cannot be read ends its own
// walk without an error.
void Collect(const fs::path& dir, std::set<std::string>* files) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // Worked out from the text of the path alone, so a link is listed under its own name and not
    // its target's.
    files->insert(p.lexically_relative(site_root).string());
    // is_directory follows links, so the second test is what keeps the walk out of a linked folder
    // such as spool/uucp/linked.
    if (it->is_directory(ec) && !it->is_symlink(ec)) Collect(p, files);
  }
}

}  // namespace

std::string SitePath(std::string_view name) {
  return name.empty() ? site_root : site_root + "/" + std::string(name);
}

void WriteSiteFile(std::string_view name, std::string_view content) {
  fs::path path = SitePath(name);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void LayOutQueue(std::string_view description) {
  std::error_code ignored;
  // Takes everything under spool with it, batch files and logs included. Links are removed without
  // being followed, which is why elsewhere needs its own removal.
  fs::remove_all(SitePath("spool"), ignored);
  fs::remove_all(SitePath("elsewhere"), ignored);
  WriteSiteFile("spool/uucp/localsy/A0042.B", description);
  WriteSiteFile("spool/uucp/localsy/A0043.B", "C rmail bob\nR joe\nF D.neighbrA0043\n");
  for (const char* dir : {"neighbr", "ferret"}) {
    for (const char* file : {"a0042.d", "a0042.c", "a0043.d", "a0043.c", "x0042.x"})
      WriteSiteFile(std::string("spool/uucp/") + dir + "/" + file, "data\n");
  }
  WriteSiteFile("spool/uucp/a0042.d", "not in a queue folder\n");
  WriteSiteFile("spool/a0042.d", "not in the queue\n");
  WriteSiteFile("elsewhere/a0042.d", "outside the spool\n");
  WriteSiteFile("elsewhere/a0042.c", "outside the spool\n");
  fs::create_directory_symlink(SitePath("elsewhere"), SitePath("spool/uucp/linked"), ignored);
  fs::create_symlink(SitePath("elsewhere/a0042.c"), SitePath("spool/uucp/ferret/a0044.c"), ignored);
  fs::create_symlink(SitePath("elsewhere/a0042.d"), SitePath("spool/uucp/marmot/a0042.d"), ignored);
  WriteSiteFile("spool/uucp/marmot/a0042.c", "data\n");
}

void CheckOnlyJobDeleted(const std::set<std::string>& before, const std::set<std::string>& after,
                         std::string_view job) {
  // Folds ASCII letters only, so that A0042.B on disk matches the lower-case names built below.
  auto lower = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  // Job "0042" gives the stem "a0042" and so "spool/uucp/localsy/a0042.b". An empty job gives just
  // "a", which matches none of the files LayOutQueue writes, so any deletion is then reported.
  std::string stem = "a" + lower(std::string(job));
  std::set<std::string> own = {"spool/uucp/localsy/" + stem + ".b"};
  for (const char* dir : {"neighbr", "ferret", "marmot"}) {
    own.insert(std::string("spool/uucp/") + dir + "/" + stem + ".d");
    own.insert(std::string("spool/uucp/") + dir + "/" + stem + ".c");
  }
  own.erase("spool/uucp/marmot/" + stem + ".d");  // a link, not a file of the queue
  for (const std::string& file : before) {
    if (after.count(file) || own.count(lower(file))) continue;
    std::fprintf(stderr, "job %.*s: %s was deleted\n", static_cast<int>(job.size()), job.data(), file.c_str());
    std::abort();
  }
}

std::set<std::string> SiteFiles() {
  std::set<std::string> files;
  Collect(site_root, &files);
  return files;
}

void Init() {
  // The programs' own output goes into a string; standard output is only
  // for libFuzzer's reports.
  fakes::CaptureScreenOutput(&output, false);
  const char* tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fz.XXXXXX" : "/tmp/fz.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable copy with the closing NUL.
  std::vector<char> name(tmp, tmp + std::strlen(tmp) + 1);
  if (!mkdtemp(name.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  site_root = name.data();
  std::atexit(RemoveSite);
  const std::string& r = site_root;
  WriteSiteFile("drello.cfg",
                "sysname;localsys.example.org\nlogname;localsy\nuser;joe\nhandle;Joe Fuzz\n"
                "organization;Fuzzing\nspool;" + r + "/spool\nlibdir;" + r + "/lib\nsigdir;" + r +
                    "/sig\nnews;" + r + "/news\nlogfile;" + r + "/spool/uucp.log\noinit;ATZ\niinit;ATZ\nport;0\n");
  WriteSiteFile("lib/uucp/L.sys", "neighbr Any ACU 2400 5551234 ogin: uucp\n# a comment\nferret Any ACU\n");
  WriteSiteFile("lib/news/headers", "From:\nSubject:;HILIGHT\nNewsgroups:\nPath:;IGNORE\nCOL;14;10\n");
  WriteSiteFile("lib/news/active", "comp.sys.ibm;world;30;1;17\nmisc.test;local;7;0;0\n");
  fs::create_directories(SitePath("news"));
  fs::create_directories(SitePath("sig"));
  LayOutQueue("C rmail bob\nR joe\nF D.neighbrA0042\n");
  setenv("DRELLO", site_root.c_str(), 1);
  setenv("USER", "joe", 1);
  setenv("HANDLE", "Joe Fuzz", 1);
  fakes::OnProcessEnd(ThrowEnd);
  StartConsole();
  StartPaths();
  if (Run([] { LoadConfiguration(); }) != -1) {
    std::fprintf(stderr, "the fuzz site's drello.cfg was refused:\n%s", output.c_str());
    std::abort();
  }
}

int Run(const std::function<void()>& code) {
  std::set<int> before = OpenDescriptors();
  // Text still buffered from earlier code is pushed out before the clear, so it is not counted as
  // this run's output.
  platform::FlushScreen();
  output.clear();
  int result = -1;
  try {
    code();
  } catch (const ProgramEnded& end) {
    result = end.code;
  }
  platform::FlushScreen();
  // Runs after the catch, when unwinding has already closed what local objects owned. Leftovers
  // would otherwise add up over many inputs until no descriptor could be opened.
  for (int fd : OpenDescriptors())
    if (!before.count(fd)) close(fd);
  if (output.find('\x1b') != std::string::npos) {
    std::fprintf(stderr, "an escape byte reached the screen:\n%s\n", output.c_str());
    std::abort();
  }
  return result;
}

// Refers to the live buffer, which the next Run clears; copy it to keep it.
const std::string& Output() { return output; }

// Returns one part more than there are NULs: "a", NUL, "b" gives two, a closing NUL adds an empty
// last part, and empty input gives one empty string.
std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.push_back(part);
      part.clear();
    } else {
      part += static_cast<char>(data[i]);
    }
  }
  parts.push_back(part);
  return parts;
}

void Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::abort();
}

}  // namespace fuzz
