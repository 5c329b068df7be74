// Helpers shared by every test: scratch folders, environment variables and
// a working directory that are put back, runs of the built programs, an
// unprivileged user for tests run by root, the bundled sample site and
// console output captured in the test's own process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder, removed with everything in it when the object goes, named
// base + "/ts.XXXXXX".
class TempDir {
 public:
  // base: the folder to make it in; /tmp when empty.
  explicit TempDir(const std::string& base = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The host path of name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file, making the folders it goes into.
  void WriteFile(const std::string& name, const std::string& content) const;
  std::string ReadFile(const std::string& name) const;
  void MakeDir(const std::string& name) const;
  bool Exists(const std::string& name) const;
  bool IsDirectory(const std::string& name) const;
  // The names in a subfolder (or the folder itself), sorted.
  std::vector<std::string> Names(const std::string& sub = "") const;
  // Every file below the folder, as paths relative to it, sorted.
  std::vector<std::string> Files() const;
  // Lets other users into the folder (for a test that drops root's rights).
  void OpenToAll() const;

  // A folder in memory (tmpfs) when there is one, else "" (for /tmp): for
  // tests that make and remove thousands of folders, which on a disk
  // mounted with "discard" takes many seconds.
  static std::string MemoryFolder();

 private:
  std::string path_;
};

// Sets (or, with nullptr, removes) an environment variable until the object
// goes, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes dir the working directory until the object goes.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

// The folder of the built programs: DRELLO_BIN_DIR (CTest sets it), else
// the build's bin folder.
std::string BinDir();
// The path of a built program; a test driver (tests/drivers, modemsim)
// when no program has that name.
std::string ProgramPath(const std::string& name);
// The folder of the test drivers: DRELLO_DRIVER_DIR, else the build's
// drivers folder (never the programs' bin folder).
std::string DriverDir();

// How RunProgram starts a program.
struct RunOptions {
  std::vector<std::string> args;   // after the program's name
  std::vector<std::string> env;    // "NAME=value": set (an empty value stays set)
  std::vector<std::string> unset;  // names removed from the environment
  bool clear_env = false;          // start from an empty environment, not this process's
  std::string cwd;                 // the working directory; this process's when empty
  std::string input;               // standard input; /dev/null when empty
  // Standard input a pseudo-terminal (the child's controlling terminal) on
  // which input is typed once the program reads single keys; output stays
  // a pipe. For a program that starts an editor, which needs a terminal.
  bool input_terminal = false;
  bool discard_stderr = false;     // standard error to /dev/null instead of into the output
  bool separate_stderr = false;    // standard error into RunResult::errors, not into the output
  bool unprivileged = false;       // as "nobody" when this process is root
  int max_files = 0;               // when set: the child's limit of open files (RLIMIT_NOFILE)
  long max_memory = 0;             // when set: the child's address space in bytes (RLIMIT_AS)
  long max_file_size = 0;          // when set: the largest file the child may write (RLIMIT_FSIZE)
};

struct RunResult {
  std::string output;  // standard output, and standard error unless discarded or separate
  std::string errors;  // standard error, when RunOptions::separate_stderr
  int exit_code = -1;  // 128 + the signal when a signal ended it
};

// Runs a program (a path; no shell, no PATH search) with its output into a
// pipe, so it is plain text, and waits for it to end. A program that hangs
// is ended by SIGALRM after a minute rather than hanging the tests.
RunResult RunProgram(const std::string& program, const RunOptions& options = {});

// A pseudo-terminal as a program's standard input: the keys are typed on it
// once the program has put it into key mode (no canonical input), so none is
// echoed or read as a line.
class InputTerminal {
 public:
  InputTerminal();
  ~InputTerminal();
  InputTerminal(const InputTerminal&) = delete;
  InputTerminal& operator=(const InputTerminal&) = delete;

  bool ok() const { return master_ >= 0; }
  // In the child between fork and exec (async-signal-safe calls only): a new
  // session with the terminal as its controlling terminal and standard input.
  void AttachInChild() const;
  // True once the program reads single keys from the terminal.
  bool InKeyMode() const;
  // Waits up to ten seconds for key mode, then types the keys; false when
  // key mode did not come.
  bool Type(const std::string& keys) const;
  // Reads and throws away what the terminal echoed.
  void Drain() const;
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

// While it lives, this process's standard input is a pseudo-terminal, for
// code that asks whether its keys come from a terminal (the keys themselves
// still come from fakes::FeedKeys).
class TerminalStdin {
 public:
  TerminalStdin();
  ~TerminalStdin();
  TerminalStdin(const TerminalStdin&) = delete;
  TerminalStdin& operator=(const TerminalStdin&) = delete;

 private:
  InputTerminal terminal_;
  int saved_ = -1;
};

// The user "nobody", whose rights a test run by root takes to meet a file
// it may not read or write.
constexpr uid_t kNobody = 65534;

// While the object lives this process acts with the rights of "nobody" when
// it runs as root; otherwise nothing changes. active() says whether the
// rights are an ordinary user's now.
class UnprivilegedScope {
 public:
  UnprivilegedScope();
  ~UnprivilegedScope();
  UnprivilegedScope(const UnprivilegedScope&) = delete;
  UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
  bool dropped_ = false;
  gid_t saved_gid_ = 0;
};

// Runs body in a child process as an unprivileged user ("nobody" when this
// process is root) and gives its exit code; -1 when the child could not
// become nobody, -2 when it did not end normally.
int RunUnprivileged(const std::function<int()>& body);

// Lays out the bundled sample site (sample/make-site.sh) in folder.
void MakeSampleSite(const std::string& folder);

// The drello.cfg of a scratch site in root: the names given, user joe, and
// the spool, lib, sig and news folders and log/uucp.log below root.
std::string SiteConfig(const std::string& root, const std::string& sysname, const std::string& logname);

// Console output of this process goes into a string while the object
// lives: as plain text, or as a terminal gets it (with colour codes).
class CapturedScreen {
 public:
  explicit CapturedScreen(bool terminal = false);
  ~CapturedScreen();
  CapturedScreen(const CapturedScreen&) = delete;
  CapturedScreen& operator=(const CapturedScreen&) = delete;

  // Everything written since the start or the last Take or Clear.
  std::string Text();
  // The same, and starts anew.
  std::string Take();
  void Clear();

 private:
  std::string sink_;
};

// The SGR code the terminal output uses for a PC foreground and background.
std::string Sgr(int foreground, int background, bool blink = false);

// The moment of a local date and time, in the time zone in force.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second = 0);

// A POSIX extended regular expression that matches text literally, for the
// output a death test checks.
std::string Literal(const std::string& text);

}  // namespace testsupport
