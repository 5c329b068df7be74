/*
 * Sets up what a test needs around it and clears it away again: scratch folders, environment
 * variables, the working folder, terminals, lowered rights and captured screen output, largely
 * through objects whose destructors undo the change. RunProgram is the centre: it forks, the child
 * arranges its descriptors, rights and limits and executes the program, and the parent feeds and
 * reads it until its output ends. Trouble in the parent becomes a test failure, trouble in the
 * child an exit code of its own. The scopes change state of the whole process, so nested ones must
 * end in reverse order.
 */
#include "support/test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "fakes/platform_fakes.h"
#include "platform/screen.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

// ---- TempDir

TempDir::TempDir(const std::string& base) {
  // mkdtemp writes the real name over the six X's in place, so the pattern has to be a writable
  // string and is the folder's path afterwards.
  std::string pattern = (base.empty() ? std::string("/tmp") : base) + "/ts.XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp " << pattern << ": " << strerror(errno);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A folder a test made unreadable or read-only must not stop the removal.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Each folder gets its owner rights back before the iterator steps into it; otherwise its
  // contents could not be listed. Links are left out because a permission change follows them and
  // would reach files outside the scratch folder.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored))
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

// Makes the folders above the file as needed and replaces a file already there. Binary mode keeps
// line ends as given.
void TempDir::WriteFile(const std::string& name, const std::string& content) const {
  std::error_code ignored;
  fs::create_directories(fs::path(*this / name).parent_path(), ignored);
  std::ofstream out(*this / name, std::ios::binary);
  out << content;
}

// A file that cannot be opened reads as "", the same as an empty one; Exists tells them apart.
std::string TempDir::ReadFile(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void TempDir::MakeDir(const std::string& name) const { fs::create_directories(*this / name); }

bool TempDir::Exists(const std::string& name) const { return fs::exists(*this / name); }

bool TempDir::IsDirectory(const std::string& name) const { return fs::is_directory(*this / name); }

// One level only, folders as well as files, sorted because a directory search has no fixed order.
std::vector<std::string> TempDir::Names(const std::string& sub) const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sub.empty() ? path_ : *this / sub))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Goes through all levels but lists regular files only, by their path relative to the scratch
// folder, so empty folders do not show.
std::vector<std::string> TempDir::Files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(path_))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), path_).string());
  std::sort(names.begin(), names.end());
  return names;
}

// mkdtemp makes the folder for its owner alone (0700); this gives 0755, so that a program running
// as another user can enter and read it but not write in it.
void TempDir::OpenToAll() const {
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

// The "" for no usable memory folder can go straight to TempDir's constructor, which then takes
// /tmp.
std::string TempDir::MemoryFolder() {
  std::error_code ignored;
  return fs::is_directory("/dev/shm", ignored) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
}

// ---- ScopedEnv, ScopedCwd

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // A variable that was not set leaves old_ empty, so the destructor removes it instead of setting
  // it to "".
  if (const char* old = getenv(name)) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

ScopedCwd::ScopedCwd(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }

ScopedCwd::~ScopedCwd() {
  // The old folder may be gone by now, and a destructor must not throw.
  std::error_code ignored;
  fs::current_path(old_, ignored);
}

// ---- Programs

std::string BinDir() {
  const char* dir = getenv("DRELLO_BIN_DIR");
  // A variable that is set but empty counts as not set.
  return dir && *dir ? dir : TESTSUPPORT_BIN_DIR;
}

std::string DriverDir() {
  const char* dir = getenv("DRELLO_DRIVER_DIR");
  return dir && *dir ? dir : TESTSUPPORT_DRIVER_DIR;
}

// Built programs come before drivers of the same name. When neither exists the BinDir path is
// returned, and running it ends with exit code 127.
std::string ProgramPath(const std::string& name) {
  std::string program = BinDir() + "/" + name;
  if (name.empty() || access(program.c_str(), F_OK) == 0) return program;
  std::string driver = DriverDir() + "/" + name;
  return access(driver.c_str(), F_OK) == 0 ? driver : program;
}

namespace {

// Drops root's rights for good: no supplementary groups, then the group
// and the user "nobody". True when this process is no longer root.
bool BecomeNobody() {
  // The user goes last, since dropping the groups needs root's rights. setuid called by root
  // changes the real and saved user too, so there is no way back.
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Cuts at the first '=', so "A=b=c" gives "A"; an entry without one is all name.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The child's environment: this process's (unless cleared) without the
// names removed or set anew, then the ones set.
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  std::vector<std::string> env;
  if (!options.clear_env) {
    for (char** e = environ; *e; ++e) {
      std::string_view name = NameOf(*e);
      bool replaced = std::find(options.unset.begin(), options.unset.end(), name) != options.unset.end();
      // An inherited entry must go when its name is set anew: with two entries of one name, getenv
      // would find the inherited one first.
      for (const std::string& set : options.env) replaced |= NameOf(set) == name;
      if (!replaced) env.push_back(*e);
    }
  }
  env.insert(env.end(), options.env.begin(), options.env.end());
  return env;
}

// The alarm set before the exec stays in force in the new program, so a hanging one is killed by
// SIGALRM unless it handles that signal.
constexpr unsigned kHangGuardSeconds = 60;

}  // namespace

// Any failure leaves master_ at -1, which the other methods check. The master does not block, so
// that Drain can stop when nothing is waiting.
InputTerminal::InputTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname(master_) == nullptr) {
    close(master_);
    master_ = -1;
    return;
  }
  slave_ = ptsname(master_);
  fcntl(master_, F_SETFL, O_NONBLOCK);
}

InputTerminal::~InputTerminal() {
  if (master_ >= 0) close(master_);
}

// Runs in the child between fork and exec. setsid comes first because only a session leader
// without a terminal can gain one by opening it.
void InputTerminal::AttachInChild() const {
  setsid();
  int fd = open(slave_.c_str(), O_RDWR);  // the first terminal a session leader opens is its own
  if (fd < 0) _exit(122);
  dup2(fd, 0);
  if (fd != 0) close(fd);
}

// The master side reports the modes of the terminal the program uses; line mode switched off means
// the program is now reading single keys.
bool InputTerminal::InKeyMode() const {
  termios modes;
  return master_ >= 0 && tcgetattr(master_, &modes) == 0 && !(modes.c_lflag & ICANON);
}

// Throws away echo and output, which would otherwise fill the terminal's buffer and block the
// program writing to it.
void InputTerminal::Drain() const {
  char buffer[4096];
  while (master_ >= 0 && read(master_, buffer, sizeof buffer) > 0) {}
}

bool InputTerminal::Type(const std::string& keys) const {
  // Waits up to 1000 times 10 ms, about 10 seconds, for key mode; keys sent earlier would be
  // subject to line editing.
  for (int i = 0; i < 1000 && !InKeyMode(); ++i) {
    Drain();
    usleep(10000);
  }
  if (!InKeyMode()) return false;
  size_t written = 0;
  while (written < keys.size()) {
    ssize_t n = write(master_, keys.data() + written, keys.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else {
      // The terminal takes no more for now: make room, pause and try the rest again.
      Drain();
      usleep(1000);
    }
  }
  return true;
}

TerminalStdin::TerminalStdin() {
  int slave = terminal_.ok() ? open(terminal_.slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) {
    ADD_FAILURE() << "no pseudo-terminal for standard input";
    return;
  }
  // The copy of the old standard input gets descriptor 3 or higher, so it never lands on one of
  // the standard three.
  saved_ = fcntl(0, F_DUPFD_CLOEXEC, 3);
  dup2(slave, 0);
  close(slave);
}

TerminalStdin::~TerminalStdin() {
  if (saved_ < 0) return;
  dup2(saved_, 0);
  close(saved_);
}

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  RunResult result;
  // Everything the child uses is made before the fork.
  std::vector<std::string> env = ChildEnvironment(options);
  // These pointers lead into the strings of env, which must not change from here until the exec.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program_name = program;
  std::vector<char*> argv{program_name.data()};
  for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int out[2], in[2] = {-1, -1}, err[2] = {-1, -1};
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  InputTerminal terminal;
  // Without input the child reads /dev/null and meets the end of file at once.
  bool piped_input = !options.input.empty() && !options.input_terminal;
  if (options.input_terminal && !terminal.ok()) {
    ADD_FAILURE() << "no pseudo-terminal for " << program;
    return result;
  }
  if (null < 0 || pipe2(out, O_CLOEXEC) != 0 || (piped_input && pipe2(in, O_CLOEXEC) != 0) ||
      (options.separate_stderr && pipe2(err, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "cannot make the pipes for " << program;
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on; the ends not needed are
    // closed by the exec (O_CLOEXEC).
    if (options.input_terminal) terminal.AttachInChild();
    else dup2(piped_input ? in[0] : null, 0);
    dup2(out[1], 1);
    // discard_stderr wins over separate_stderr; with neither, errors join standard output in the
    // order written.
    dup2(options.discard_stderr ? null : options.separate_stderr ? err[1] : out[1], 2);
    if (options.unprivileged && !BecomeNobody()) _exit(124);
    if (options.max_files > 0) {
      // Descriptors this process got from its own parent (a test runner's)
      // would count against the limit; the child keeps only its three.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != out[1] && fd != in[0] && fd != err[1] && fd != null) close(fd);
      // Soft and hard limit are both set, so a program without root's rights cannot raise it
      // again.
      rlimit files = {static_cast<rlim_t>(options.max_files), static_cast<rlim_t>(options.max_files)};
      if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(123);
    }
    if (options.max_memory > 0) {
      rlimit memory = {static_cast<rlim_t>(options.max_memory), static_cast<rlim_t>(options.max_memory)};
      if (setrlimit(RLIMIT_AS, &memory) != 0) _exit(123);
    }
    if (options.max_file_size > 0) {
      rlimit size = {static_cast<rlim_t>(options.max_file_size), static_cast<rlim_t>(options.max_file_size)};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(123);
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(125);
    alarm(kHangGuardSeconds);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(null);
  // The parent's copy of the write end must go, or the read loop would never see the end of the
  // output.
  close(out[1]);
  if (in[0] >= 0) close(in[0]);
  if (err[1] >= 0) close(err[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork failed for " << program;
    close(out[0]);
    if (err[0] >= 0) close(err[0]);
    if (in[1] >= 0) close(in[1]);
    return result;
  }

  // Feeds the input while reading the output, so that neither side can
  // block the other; a program that stops reading ends the input.
  struct sigaction ignore = {}, old_pipe;
  // Done after the fork, because an ignored signal stays ignored across an exec and the program
  // would inherit it.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  size_t written = 0;
  // A blocking write of input larger than the pipe would wait for a child that may itself be
  // waiting for its output to be read.
  if (in[1] >= 0) fcntl(in[1], F_SETFL, O_NONBLOCK);
  char buffer[65536];
  bool typed = !options.input_terminal;
  // Read until standard output (and a separate standard error) has ended.
  int reading[2] = {out[0], err[0]};
  std::string* into[2] = {&result.output, &result.errors};
  while (reading[0] >= 0 || reading[1] >= 0) {
    if (!typed && terminal.InKeyMode()) typed = terminal.Type(options.input);
    if (options.input_terminal) terminal.Drain();
    // poll skips negative descriptors, so streams that have ended can keep their places.
    pollfd fds[3] = {{reading[0], POLLIN, 0}, {reading[1], POLLIN, 0}, {in[1], POLLOUT, 0}};
    // Wakes every 10 ms until the keys are typed, to notice key mode, then every 100 ms to drain
    // the terminal; with no terminal it waits for the pipes alone.
    if (poll(fds, 3, typed ? (options.input_terminal ? 100 : -1) : 10) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (in[1] >= 0 && fds[2].revents) {
      ssize_t n = write(in[1], options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // Closing the pipe gives the program its end of input, once all is written or it has stopped
      // reading.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (reading[i] < 0 || !fds[i].revents) continue;
      ssize_t n = read(reading[i], buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(reading[i]);
        reading[i] = -1;
      }
    }
  }
  for (int fd : reading)
    if (fd >= 0) close(fd);
  if (in[1] >= 0) close(in[1]);
  sigaction(SIGPIPE, &old_pipe, nullptr);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An end by signal counts as in a shell: SIGKILL (9) gives 137, and the hang guard's SIGALRM
  // (14) gives 142.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// ---- An unprivileged user

UnprivilegedScope::UnprivilegedScope() {
  if (geteuid() != 0) {
    active_ = true;
    return;
  }
  saved_gid_ = getegid();
  // Only the effective ids change, so the destructor can return to root. The group goes first,
  // while the rights to change it remain.
  if (setegid(kNobody) == 0 && seteuid(kNobody) == 0) {
    dropped_ = active_ = true;
  } else {
    setegid(saved_gid_);
  }
}

UnprivilegedScope::~UnprivilegedScope() {
  if (dropped_) {
    if (seteuid(0) != 0 || setegid(saved_gid_) != 0) ADD_FAILURE() << "could not take root's rights back";
  }
}

// The body's result travels as an exit code, so it should lie in 0 to 254: 255 stands for rights
// that could not be dropped and comes back as -1. A failed fork or an end by signal gives -2. Test
// failures recorded in the body stay in the child.
int RunUnprivileged(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!BecomeNobody()) _exit(255);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// ---- Sites

void MakeSampleSite(const std::string& folder) {
  RunOptions options;
  options.args = {TESTSUPPORT_SOURCE_DIR "/sample/make-site.sh", folder};
  RunResult run = RunProgram("/bin/sh", options);
  if (run.exit_code != 0) ADD_FAILURE() << "make-site.sh " << folder << " failed:\n" << run.output;
}

std::string SiteConfig(const std::string& root, const std::string& sysname, const std::string& logname) {
  return "sysname;" + sysname + "\nlogname;" + logname + "\nuser;joe\nhandle;Joe Sample\nspool;" + root +
         "/spool\nlibdir;" + root + "/lib\nsigdir;" + root + "/sig\nnews;" + root + "/news\nlogfile;" + root +
         "/log/uucp.log\noinit;ATZ\niinit;ATS0=1\nport;0\n";
}

// ---- Console output

CapturedScreen::CapturedScreen(bool terminal) { fakes::CaptureScreenOutput(&sink_, terminal); }

CapturedScreen::~CapturedScreen() {
  // Output after the object goes lands in a string that is thrown away.
  static std::string discarded;
  // Flushed before the switch, so that text still buffered goes to sink_ while it exists.
  platform::FlushScreen();
  fakes::CaptureScreenOutput(&discarded, false);
  discarded.clear();
}

std::string CapturedScreen::Text() {
  platform::FlushScreen();
  return sink_;
}

// Unlike Text, leaves the capture empty, so the next call gives only what came after this one.
std::string CapturedScreen::Take() {
  platform::FlushScreen();
  std::string out;
  out.swap(sink_);
  return out;
}

void CapturedScreen::Clear() {
  platform::FlushScreen();
  sink_.clear();
}

// The leading 0 resets earlier attributes. Foreground 14 on background 1 gives 93 and 34 + 10 =
// 44, so "\x1b[0;93;44m"; a background above 7 wraps, 9 counting as 1.
std::string Sgr(int foreground, int background, bool blink) {
  static const int kAnsi[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  return std::string("\x1b[0;") + (blink ? "5;" : "") + std::to_string(kAnsi[foreground & 15]) + ";" +
         std::to_string(kAnsi[background & 7] + 10) + "m";
}

// Puts a backslash before characters special in a regular expression, so "a.b" becomes "a\.b" and
// matches only itself.
std::string Literal(const std::string& text) {
  std::string re;
  for (char c : text) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) re += '\\';
    re += c;
  }
  return re;
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime work out whether summer time holds on that date, so the hour given is the hour
  // local clocks show.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace testsupport
