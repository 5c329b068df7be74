// The programs under failing conditions: a queue folder that cannot be
// searched, a signal during a long read or a write into a full pipe, and
// memory that runs out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A small site: neighbours ferret and gnu, job 0042 queued for ferret with
// its description in the local folder.
class Site {
 public:
  Site() {
    dir_.WriteFile("drello.cfg", testsupport::SiteConfig(dir_.path(), "marmots.example.org", "marmots"));
    dir_.WriteFile("lib/uucp/L.sys", "ferret Any HAYES 2400 5551234 ogin: x\ngnu Any DIRECT 9600 -\n");
    dir_.WriteFile("spool/uucp/marmots/A0042.B", "C rmail bob\nR joe\nF D.ferretA0042\n");
    dir_.WriteFile("spool/uucp/ferret/a0042.c", "S D.ferretA0042 rmail bob\n");
    dir_.WriteFile("spool/uucp/ferret/a0042.d", "data\n");
    dir_.WriteFile("spool/uucp/gnu/x0001.x", "U joe marmots\n");
    dir_.MakeDir("news");
    dir_.MakeDir("log");
    dir_.MakeDir("spool/news");
  }
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  void WriteFile(const std::string& name, const std::string& text) { dir_.WriteFile(name, text); }
  void OpenToAll() { dir_.OpenToAll(); }
  // How many of job 0042's three files are still there.
  int JobFilesLeft() const {
    int left = 0;
    for (const char* f : {"spool/uucp/marmots/A0042.B", "spool/uucp/ferret/a0042.c", "spool/uucp/ferret/a0042.d"})
      left += fs::exists(dir_ / f);
    return left;
  }

 private:
  testsupport::TempDir dir_;
};

testsupport::RunResult RunIn(const Site& site, const std::string& program, std::vector<std::string> args = {},
                           testsupport::RunOptions options = {}) {
  options.args = std::move(args);
  options.env.push_back("DRELLO=" + site.path());
  options.cwd = site.path();
  return testsupport::RunProgram(testsupport::ProgramPath(program), options);
}

// ---- A queue folder that cannot be searched

TEST(QueueFolderTest, AFolderThatCannotBeSearchedIsReportedNotTakenAsEmpty) {
  struct Case {
    const char* what;
    std::function<void(Site&)> spoil;
    const char* error;  // the file diagnostics' error text
    testsupport::RunOptions options;
  };
  auto file_limit = [] {
    testsupport::RunOptions o;
    // Standard input, output and error and L.sys: no descriptor is left for
    // a queue folder.
    o.max_files = 4;
    return o;
  };
  auto as_nobody = [] {
    testsupport::RunOptions o;
    o.unprivileged = true;
    return o;
  };
  std::vector<Case> cases = {
      {"a link loop", [](Site& s) {
         fs::remove_all(s / "spool/uucp/ferret");
         fs::create_directory_symlink("ferret", s / "spool/uucp/ferret");
       }, "Link Loop", {}},
      {"a file in the folder's place", [](Site& s) {
         fs::remove_all(s / "spool/uucp/ferret");
         s.WriteFile("spool/uucp/ferret", "");
       }, "Not A Folder", {}},
      {"too few file descriptors", [](Site&) {}, "Too Many Open Files", file_limit()},
      {"a folder the user may not read", [](Site& s) {
         s.OpenToAll();
         fs::permissions(s / "spool/uucp/ferret", fs::perms::none);
       }, "Access Denied", as_nobody()},
  };
  for (Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' type check opens a pipe of its own to probe memory:
    // with every descriptor taken it reports a sound object as broken.
    if (c.options.max_files > 0) continue;
#endif
    for (const char* program : {"spoolsum", "joblist"}) {
      Site site;
      c.spoil(site);
      testsupport::RunResult r = RunIn(site, program, {}, c.options);
      std::string line = std::string("Error: ") + c.error + ": Opening " + (site / "spool/uucp/ferret") + "\n";
      EXPECT_NE(r.output.find(line), std::string::npos) << program << ", " << c.what << ":\n" << r.output;
      EXPECT_EQ(r.output.find("No uucp jobs queued"), std::string::npos) << program << ", " << c.what;
      EXPECT_EQ(r.exit_code, 1) << program << ", " << c.what << ":\n" << r.output;
    }
  }
}

// ---- Signals

// A program started with its output into a pipe that this test reads only
// when asked, so that the program can be caught blocked on a full pipe.
class Child {
 public:
  Child(const Site& site, const std::string& program, const std::vector<std::string>& args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::string path = testsupport::ProgramPath(program);
    std::string drello = "DRELLO=" + site.path();
    std::vector<char*> argv{path.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp{drello.data(), const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      if (chdir(site.path().c_str()) != 0) _exit(125);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  pid_t pid() const { return pid_; }

  // Bytes waiting in the output pipe.
  int Pending() const {
    int n = 0;
    ioctl(out_, FIONREAD, &n);
    return n;
  }
  // Reads the output until the program closes it.
  std::string Drain() {
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = read(out_, buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text;
  }
  // Waits up to seconds for the program to end; its exit code (128 + the
  // signal when a signal killed it), or -1 when it is still running. The
  // output is read meanwhile unless read_output is false.
  int Wait(int seconds, bool read_output = true) {
    for (int i = 0; i < seconds * 100; ++i) {
      int status;
      pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // The program may be writing its last lines: the pipe is kept read.
      if (read_output && Pending() > 0) drained_ += DrainSome();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  const std::string& drained() const { return drained_; }

 private:
  std::string DrainSome() {
    char buf[65536];
    ssize_t n = read(out_, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  std::string drained_;
};

// The position the process has reached in the file open as path, or -1.
long long OffsetIn(pid_t pid, const std::string& path) {
  std::error_code ec;
  std::string fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  for (fs::directory_iterator it(fd_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    if (fs::read_symlink(it->path(), link_ec).string() != path) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + it->path().filename().string());
    std::string key;
    long long pos = -1;
    while (info >> key)
      if (key == "pos:" && info >> pos) return pos;
  }
  return -1;
}

struct SignalCase {
  int signal;
  int exit_code;
};
const SignalCase kEndingSignals[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};

TEST(SignalTest, EndsJoblistWhileItReadsALongDescriptionAndDeletesNothing) {
  for (const SignalCase& c : kEndingSignals) {
    Site site;
    // The description's "F" line, then a line of 4 GB (a sparse file, no
    // disk space) that the reading has to pass over.
    std::string description = site / "spool/uucp/marmots/A0042.B";
    fs::resize_file(description, 4LL << 30);
    Child joblist(site, "joblist", {"-d", "0042"});
    // Caught in the middle of the reading.
    long long pos = -1;
    for (int i = 0; i < 2000 && pos < (1 << 20); ++i) {
      pos = OffsetIn(joblist.pid(), description);
      if (pos < (1 << 20)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(pos, 1 << 20) << "joblist never got into the description";
    ASSERT_LT(pos, 4LL << 30);
    kill(joblist.pid(), c.signal);
    int code = joblist.Wait(10);
    ASSERT_NE(code, -1) << "joblist did not end after signal " << c.signal;
    EXPECT_EQ(code, c.exit_code) << joblist.drained();
    EXPECT_EQ(site.JobFilesLeft(), 3) << "the deletion began after the signal";
  }
}

TEST(SignalTest, ADeletionIsDoneWholeOrNotAtAll) {
  // Signals at random moments of a deletion of an ordinary job: the job's
  // files are all there or all gone, never some.
  for (int round = 0; round < 30; ++round) {
    Site site;
    Child joblist(site, "joblist", {"-d", "0042"});
    std::this_thread::sleep_for(std::chrono::microseconds(round * 300));
    kill(joblist.pid(), SIGTERM);
    int code = joblist.Wait(10);
    ASSERT_NE(code, -1) << "joblist did not end";
    int left = site.JobFilesLeft();
    EXPECT_TRUE(left == 0 || left == 3) << left << " of the job's 3 files left, exit code " << code;
    EXPECT_TRUE(code == 0 || code == 143) << code;
  }
}

TEST(SignalTest, EndsAProgramBlockedOnAFullOutputPipe) {
  for (const SignalCase& c : kEndingSignals) {
    Site site;
    // Enough groups for far more output than a pipe holds.
    std::string active;
    for (int i = 0; i < 20000; ++i) active += "test.group" + std::to_string(i) + ";world;30;1;0\n";
    site.WriteFile("lib/news/active", active);
    site.WriteFile("lib/news/headers", "From:\nSubject:\n");
    Child grpdirs(site, "grpdirs", {});
    // Full: more than half of the pipe's 64 KiB waiting, and no more
    // coming.
    int pending = 0, before = -1;
    for (int i = 0; i < 100 && (pending < 32 * 1024 || pending != before); ++i) {
      before = pending;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      pending = grpdirs.Pending();
    }
    ASSERT_GE(pending, 32 * 1024) << "grpdirs did not fill its output pipe";
    ASSERT_EQ(pending, before) << "grpdirs is not blocked";
    kill(grpdirs.pid(), c.signal);
    int code = grpdirs.Wait(10, false);
    ASSERT_NE(code, -1) << "grpdirs did not end after signal " << c.signal << " with nobody reading";
    EXPECT_EQ(code, c.exit_code);
  }
}

// ---- Memory

TEST(MemoryTest, MemoryThatRunsOutIsTheRunTimeErrorStop) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit leaves";
#endif
  Site site;
  site.WriteFile("lib/news/headers", "From:\nSubject:\n");
  // Three million groups: far more than 128 MB of address space holds.
  {
    std::ofstream active(site / "lib/news/active", std::ios::binary);
    char line[64];
    for (int i = 0; i < 3000000; ++i) {
      int n = std::snprintf(line, sizeof line, "comp.group.number%07d;world;30;1;0\n", i);
      active.write(line, n);
    }
  }
  fs::create_directories(site / "spool/uucp/tmp");
  fs::create_directories(site / "sig");
  testsupport::RunOptions options;
  options.max_memory = 128L << 20;
  testsupport::RunResult r = RunIn(site, "artsend", {}, options);
  EXPECT_EQ(r.exit_code, 203) << r.output;
  EXPECT_NE(r.output.find("Runtime error 203: out of memory\n"), std::string::npos) << r.output;
  // Once: the stop's line and nothing after it.
  EXPECT_EQ(r.output.find("out of memory"), r.output.rfind("out of memory")) << r.output;
}

}  // namespace
