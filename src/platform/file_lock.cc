#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/posix_file.h"
#include "platform/screen.h"

namespace platform {

std::string LockPathFor(std::string_view path) { return std::string(path) + ".lock"; }

int LockExclusive(std::string_view path, FileLock* lock) {
  Unlock(lock);
  std::string lock_path = LockPathFor(path);
  int fd;
  // Read access is enough for the lock: a user who may not create the lock
  // file can still take the lock of one that exists.
  int code = OpenFile(lock_path, O_RDONLY | O_CREAT | O_NOFOLLOW, &fd);
  if (code != kOk) code = OpenFile(lock_path, O_RDONLY | O_NOFOLLOW, &fd);
  if (code != kOk) return code;
  // A lock another program holds may be held for a while (the batch
  // sender reading a batch file): what was written before the wait is
  // shown first, so the user sees what the program is doing.
  int first;
  do {
    first = flock(fd, LOCK_EX | LOCK_NB);
  } while (first != 0 && errno == EINTR);
  if (first == 0) {
    lock->handle = fd;
    return kOk;
  }
  if (errno == EWOULDBLOCK) FlushScreen();
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    return DosErrorFromErrno(err);
  }
  lock->handle = fd;
  return kOk;
}

void Unlock(FileLock* lock) {
  if (lock->handle < 0) return;
  close(lock->handle);
  lock->handle = -1;
}

}  // namespace platform
