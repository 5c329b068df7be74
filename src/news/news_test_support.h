// Helpers for the tests of the news units and grpdirs: a scratch site with
// the configuration values pointing into it, captured console output, and a
// run of a real program on the site with its output and exit code.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/config.h"
#include "common/paths.h"
#include "platform/screen.h"

namespace news_test {

// A fresh site folder: lib/news, spool/news and news, with drello.cfg naming
// them; removed with everything in it when the object goes. The
// configuration values of this process point into it as well.
class Site {
 public:
  // base: the folder to make the site in; the system's temporary folder
  // unless given.
  explicit Site(const std::string& base = "") {
    std::string pattern =
        ((base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base)) / "news_test.XXXXXX")
            .string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
    for (const char* dir : {"lib/news", "spool/news", "news", "sig", "log"}) MakeDir(dir);
    WriteFile("drello.cfg",
              "sysname;marmot.example.org\nlogname;marmot\nuser;joe\nhandle;Joe Sample\n"
              "spool;" + root_ + "/spool\nlibdir;" + root_ + "/lib\nsigdir;" + root_ + "/sig\n"
              "news;" + root_ + "/news\nlogfile;" + root_ + "/log/uucp.log\n"
              "oinit;ATZ\niinit;ATS0=1\nport;0\n");
    WriteFile("lib/news/headers", "From:\nSubject:;HILIGHT\nNewsgroups:\nMessage-ID:;IGNORE\n");
    config::LIBDIR = root_ + "/lib";
    config::SPOOL = root_ + "/spool";
    config::NEWS = root_ + "/news";
    config::FIRSTLINE = "Article %a in %C:";
    config::LOGNAME = "marmot";
    config::USER = "joe";
    PathSeparator = '/';
  }
  ~Site() {
    std::error_code ignored;
    // A folder made read-only by a test must not stop the removal.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  Site(const Site&) = delete;

  // A folder in memory (tmpfs) when there is one, for tests that make and
  // remove thousands of folders: on a disk mounted with "discard" removing
  // them alone takes many seconds.
  static std::string MemoryFolder() {
    std::error_code ignored;
    return std::filesystem::is_directory("/dev/shm", ignored) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
  }
  Site& operator=(const Site&) = delete;

  const std::string& root() const { return root_; }
  std::string operator/(const std::string& name) const { return root_ + "/" + name; }

  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream out(*this / name, std::ios::binary);
    out << content;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }
  bool IsDirectory(const std::string& name) const { return std::filesystem::is_directory(*this / name); }
  void MakeDir(const std::string& name) const { std::filesystem::create_directories(*this / name); }

 private:
  std::string root_;
};

// Console output of this process goes into a string from construction on;
// Text() gives what was written so far, as plain text or as a terminal
// would get it.
class Console {
 public:
  explicit Console(bool terminal = false) { platform::CaptureScreenOutput(&sink_, terminal); }
  ~Console() {
    platform::FlushScreen();
    static std::string discarded;
    platform::CaptureScreenOutput(&discarded);
    discarded.clear();
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  std::string Text() {
    platform::FlushScreen();
    return sink_;
  }
  void Clear() {
    platform::FlushScreen();
    sink_.clear();
  }

 private:
  std::string sink_;
};

// Runs body in a child process as an unprivileged user (nobody, when this
// process is root, who may write anywhere) and gives its exit code; -1 when
// the child could not become nobody.
template <typename Body>
int RunUnprivileged(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// The folder of the built programs.
inline std::string BinDir() {
  const char* dir = getenv("DRELLO_BIN_DIR");
  return dir && *dir ? dir : DRELLO_TEST_BIN_DIR;
}

struct Run {
  std::string output;  // standard output and standard error
  int exit_code = -1;
};

// Runs a built program with its arguments (a shell word list) on the site,
// from the site's folder, with no keyboard; its output is a pipe, so it is
// plain text.
inline Run RunProgram(const Site& site, const std::string& program, const std::string& args = "") {
  std::string command = "cd '" + site.root() + "' && DRELLO='" + site.root() + "' '" + BinDir() + "/" +
                        program + "' " + args + " </dev/null 2>&1";
  Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace news_test
