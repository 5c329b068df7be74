#include "platform/exec.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace platform {

bool IsExecutableFile(std::string_view path) {
  std::string host = ExistingHostPath(path);
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

namespace {

// The DOS error code EXEC gives for the reason execve or fork failed.
int ExecFailure(int err, const std::string& program) {
  switch (err) {
    case ENOENT: {
      // A missing program in an existing folder is "file not found"; a
      // folder of the path that is missing is "path not found".
      size_t slash = program.rfind('/');
      std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : program.substr(0, slash);
      struct stat st;
      return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kFileNotFound : kPathNotFound;
    }
    case ENOEXEC:
    case EINVAL: return kInvalidFormat;
    case E2BIG: return kInvalidEnvironment;
    case ENOMEM:
    case EAGAIN: return kNotEnoughMemory;
    default: return DosErrorFromErrno(err);
  }
}

int Run(std::string program, std::vector<std::string> args, int* exit_status) {
  *exit_status = 0;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; it closes on success.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return DosErrorFromErrno(errno);
  FlushScreen();
  // The child gets the terminal in the modes the user had; the next key
  // wait takes key mode back.
  LeaveKeyMode();
  HoldSignalsForChild();
  pid_t pid = fork();
  if (pid == 0) {
    ResetSignalsInChild();
    execv(argv[0], argv.data());
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  int result = kOk;
  close(report[1]);
  if (pid < 0) {
    result = ExecFailure(errno, program);
  } else {
    int err = 0;
    ssize_t n;
    do {
      n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (n == static_cast<ssize_t>(sizeof err)) {
      result = ExecFailure(err, program);
    } else if (WIFEXITED(status)) {
      *exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      *exit_status = 128 + WTERMSIG(status);
    }
  }
  close(report[0]);
  // The child may have changed the terminal's colours: the next text sends
  // its own again.
  if (pid > 0) ForgetEmittedColours();
  RestoreSignalsAfterChild();
  return result;
}

}  // namespace

std::string ExecErrorText(int code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound: return std::strerror(ENOENT);
    case kAccessDenied: return std::strerror(EACCES);
    case kNotEnoughMemory: return std::strerror(ENOMEM);
    case kInvalidEnvironment: return std::strerror(E2BIG);
    case kInvalidFormat: return std::strerror(ENOEXEC);
    default: return DosErrorName(code);
  }
}

int ExecProgram(std::string_view path, std::string_view tail, int* exit_status) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && tail[i] == ' ') ++i;
    size_t start = i;
    while (i < tail.size() && tail[i] != ' ') ++i;
    if (i > start) args.emplace_back(tail.substr(start, i - start));
  }
  return Run(ExistingHostPath(path), std::move(args), exit_status);
}

int ExecProgramArgs(std::string_view path, const std::vector<std::string>& args, int* exit_status) {
  return Run(ExistingHostPath(path), args, exit_status);
}

}  // namespace platform
