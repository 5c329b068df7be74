// Helpers for the tests of the shared units: a scratch directory, scoped
// environment variables and working directory, captured console output and
// a run of a real program with its standard output and exit code.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen.h"

namespace common_test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "common_test.XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    // An unreadable file or directory left by a test must not stop the removal.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream out(*this / name, std::ios::binary);
    out << content;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void MakeDir(const std::string& name) const { std::filesystem::create_directories(*this / name); }
  // Lets other users into the directory (for a test that drops root's rights).
  void OpenToAll() const {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
  }

 private:
  std::string path_;
};

// Sets (or, with nullptr, removes) an environment variable until the object
// goes, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The user "nobody", whose rights a test run by root takes to see a file that
// cannot be read or written.
constexpr uid_t kNobody = 65534;

// While the object lives this process acts with the rights of "nobody" when
// it runs as root; otherwise nothing changes. active() says whether the
// rights are an ordinary user's now.
class UnprivilegedScope {
 public:
  UnprivilegedScope() {
    if (geteuid() != 0) {
      active_ = true;
      return;
    }
    saved_gid_ = getegid();
    if (setegid(kNobody) == 0 && seteuid(kNobody) == 0) {
      dropped_ = active_ = true;
    } else {
      setegid(saved_gid_);
    }
  }
  ~UnprivilegedScope() {
    if (dropped_) {
      if (seteuid(0) != 0 || setegid(saved_gid_) != 0) ADD_FAILURE() << "could not take root's rights back";
    }
  }
  UnprivilegedScope(const UnprivilegedScope&) = delete;
  UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
  bool dropped_ = false;
  gid_t saved_gid_ = 0;
};

// Makes dir the working directory until the object goes.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }

 private:
  std::filesystem::path old_;
};

// Console output goes into a string while the object lives: as plain text,
// or as a terminal gets it (with colour codes).
class CapturedScreen {
 public:
  explicit CapturedScreen(bool terminal = false) { platform::CaptureScreenOutput(&sink_, terminal); }
  ~CapturedScreen() {
    static std::string discarded;
    platform::FlushScreen();
    platform::CaptureScreenOutput(&discarded, false);
    discarded.clear();
  }
  CapturedScreen(const CapturedScreen&) = delete;
  CapturedScreen& operator=(const CapturedScreen&) = delete;

  // Everything written since the last call.
  std::string Take() {
    platform::FlushScreen();
    std::string out;
    out.swap(sink_);
    return out;
  }

 private:
  std::string sink_;
};

// The SGR code the terminal output uses for a PC foreground and background.
inline std::string Sgr(int foreground, int background, bool blink = false) {
  static const int kAnsi[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  return std::string("\x1b[0;") + (blink ? "5;" : "") + std::to_string(kAnsi[foreground & 15]) + ";" +
         std::to_string(kAnsi[background & 7] + 10) + "m";
}

struct ProgramRun {
  std::string out;  // standard output
  int exit_code = -1;
};

// Runs a program with exactly the given environment ("NAME=value"), in dir,
// standard input empty, standard output a pipe; unprivileged, as "nobody"
// when this process is root.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& env,
                             const std::string& dir, bool unprivileged = false) {
  ProgramRun run;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    if (unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(124);
    }
    if (chdir(dir.c_str()) != 0) _exit(125);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    alarm(20);  // a program that hangs must not hang the tests
    execve(program.c_str(), argv, envp.data());
    _exit(126);
  }
  close(pipe_fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// A POSIX extended regular expression that matches text literally, for the
// output a death test checks.
inline std::string Literal(const std::string& text) {
  std::string re;
  for (char c : text) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) re += '\\';
    re += c;
  }
  return re;
}

// The first line of a text, without its line end.
inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace common_test
