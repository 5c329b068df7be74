#include "platform/file_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/posix_file.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace platform {

namespace {

// The permissions a new lock file gets: those of the file it guards, or
// what the umask leaves when that is missing, always readable by all.
mode_t LockFileMode(std::string_view guarded) {
  struct stat st;
  mode_t mode;
  if (stat(ExistingHostPath(guarded).c_str(), &st) == 0) {
    mode = st.st_mode & 0666;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  return mode | 0444;
}

// Opens the lock file, creating it when it is missing.
int OpenLockFile(std::string_view guarded, const std::string& lock_path, int* fd) {
  // Read access is enough for the lock: a user who may not create the lock
  // file can still take the lock of one that exists.
  int code = OpenFile(lock_path, O_RDONLY | O_NOFOLLOW, fd);
  if (code != kFileNotFound) return code;
  code = OpenFile(lock_path, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW, fd);
  if (code == kFileExists) return OpenFile(lock_path, O_RDONLY | O_NOFOLLOW, fd);  // made meanwhile
  if (code != kOk) return code;
  // Made by this program: it is its owner and may set its permissions.
  fchmod(*fd, LockFileMode(guarded));
  return kOk;
}

}  // namespace

std::string LockPathFor(std::string_view path) { return std::string(path) + ".lock"; }

int LockExclusive(std::string_view path, FileLock* lock) {
  Unlock(lock);
  std::string lock_path = LockPathFor(path);
  int fd;
  int code = OpenLockFile(path, lock_path, &fd);
  // O_NOFOLLOW reports a link as a loop; for the lock file it is refused.
  if (code == kPathNotFound) {
    struct stat st;
    if (lstat(ExistingHostPath(lock_path).c_str(), &st) == 0) code = kAccessDenied;
  }
  if (code != kOk) return code;
  // A lock another program holds may be held for a while (the batch
  // sender reading a batch file): what was written before the wait is
  // shown first, so the user sees what the program is doing. The wait
  // asks again every tenth of a second and wakes up for a signal.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
  bool waited = false;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock->handle = fd;
      return kOk;
    }
    int err = errno;
    if (err != EINTR && err != EWOULDBLOCK) {
      close(fd);
      return DosErrorFromErrno(err);
    }
    if (!waited) {
      waited = true;
      FlushScreen();
    }
    if (std::chrono::steady_clock::now() >= give_up) break;
    pollfd signal_fd = {SignalFd(), POLLIN, 0};
    int n = poll(&signal_fd, SignalFd() >= 0 ? 1 : 0, 100);
    if (n > 0) {
      DrainSignalFd();
      // Acts on it at once unless signals are held (the filing of an
      // article): then the wait ends here and the signal is kept.
      CheckBreak();
      if (BreaksHeld()) break;
    }
  }
  close(fd);
  return kLockViolation;
}

void Unlock(FileLock* lock) {
  if (lock->handle < 0) return;
  close(lock->handle);
  lock->handle = -1;
}

}  // namespace platform
