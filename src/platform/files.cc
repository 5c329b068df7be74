#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/host_path.h"
#include "platform/posix_file.h"

namespace platform {

namespace {

bool Missing(int err) { return err == ENOENT || err == ENOTDIR; }

// The DOS code for a name that was not found: "path not found" when the
// directory that should hold it is missing, "file not found" otherwise.
int NotFoundCode(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return kFileNotFound;
  std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

// Runs op on the host path as written and, when that names nothing, once
// more on the case-resolved path. Returns 0 or the errno of the last try.
template <typename Op>
int WithCase(std::string_view path, Op op) {
  std::string host = HostPath(path);
  if (op(host) == 0) return 0;
  int err = errno;
  if (!Missing(err)) return err;
  std::string resolved = ResolveCase(host);
  if (resolved == host) return err;
  if (op(resolved) == 0) return 0;
  return errno;
}

}  // namespace

std::string ExistingHostPath(std::string_view path) {
  std::string host = HostPath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0) return host;
  return ResolveCase(host);
}

int OpenFile(std::string_view path, int flags, int* fd) {
  *fd = -1;
  std::string host = HostPath(path);
  // Opened without waiting: a FIFO in a file's place would otherwise hang
  // the program in open() (for writing, one without a reader is refused).
  // Only regular files are read (below): a FIFO or a device would hang it
  // in its reads.
  bool reading = (flags & O_ACCMODE) == O_RDONLY;
  flags |= O_NONBLOCK | O_NOCTTY;
  int first;
  if ((flags & O_CREAT) && (flags & O_EXCL)) {
    // Create a new file: a name that exists in any letter case is taken,
    // as DOS says with "file exists".
    std::string used = ExistingHostPath(path);
    first = open(used.c_str(), flags | O_CLOEXEC, 0666);
    if (first < 0 && errno == EEXIST) return kFileExists;
    if (first < 0 && Missing(errno)) return NotFoundCode(used);
    if (first >= 0) NoteNewEntry(used);
  } else {
    first = open(host.c_str(), (flags & ~O_CREAT) | O_CLOEXEC, 0666);
  }
  if (first < 0 && Missing(errno)) {
    std::string used = ResolveCase(host);
    first = open(used.c_str(), flags | O_CLOEXEC, 0666);
    if (first < 0 && Missing(errno)) return NotFoundCode(used);
    if (first >= 0 && (flags & O_CREAT)) NoteNewEntry(used);
  }
  if (first < 0) return errno == ENXIO ? kAccessDenied : DosErrorFromErrno(errno);  // ENXIO: a FIFO without reader
  struct stat st;
  if (fstat(first, &st) != 0 || S_ISDIR(st.st_mode) || (reading && !S_ISREG(st.st_mode))) {
    close(first);
    return kAccessDenied;
  }
  // A device or a FIFO opened for writing waits again in its reads and
  // writes; a regular file ignores the flag (two system calls fewer for
  // each of the many files a program may open).
  if (!S_ISREG(st.st_mode)) fcntl(first, F_SETFL, fcntl(first, F_GETFL) & ~O_NONBLOCK);
  *fd = first;
  return kOk;
}

bool CanOpenForReading(std::string_view path) {
  int fd;
  if (OpenFile(path, O_RDONLY, &fd) != kOk) return false;
  close(fd);
  return true;
}

int GetFileInfo(std::string_view path, FileInfo* info) {
  struct stat st;
  int err = WithCase(path, [&](const std::string& p) { return stat(p.c_str(), &st); });
  if (Missing(err)) return NotFoundCode(ResolveCase(HostPath(path)));
  if (err) return DosErrorFromErrno(err);
  info->is_directory = S_ISDIR(st.st_mode);
  info->is_regular = S_ISREG(st.st_mode);
  info->size = st.st_size;
  info->modified = st.st_mtime;
  return kOk;
}

int GetHostFileInfo(std::string_view host_path, FileInfo* info) {
  std::string z(host_path);
  struct stat st;
  if (z.empty() || stat(z.c_str(), &st) != 0) {
    int err = z.empty() ? ENOENT : errno;
    return err == ENOENT ? kFileNotFound : err == ENOTDIR ? kPathNotFound : DosErrorFromErrno(err);
  }
  info->is_directory = S_ISDIR(st.st_mode);
  info->is_regular = S_ISREG(st.st_mode);
  info->size = st.st_size;
  info->modified = st.st_mtime;
  return kOk;
}

int GetFileVersion(std::string_view path, FileVersion* version) {
  struct stat st;
  int err = WithCase(path, [&](const std::string& p) { return stat(p.c_str(), &st); });
  if (Missing(err)) return NotFoundCode(ResolveCase(HostPath(path)));
  if (err) return DosErrorFromErrno(err);
  version->device = static_cast<uint64_t>(st.st_dev);
  version->inode = static_cast<uint64_t>(st.st_ino);
  version->size = st.st_size;
  version->modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return kOk;
}

int DeleteFile(std::string_view path) {
  int err = WithCase(path, [](const std::string& p) {
    struct stat st;
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EACCES;
      return -1;
    }
    return unlink(p.c_str());
  });
  if (Missing(err)) return NotFoundCode(ResolveCase(HostPath(path)));
  return err ? DosErrorFromErrno(err) : kOk;
}

int MakeDirectory(std::string_view path) {
  // A directory or file whose name differs only in letter case already
  // exists for DOS, and the parents may be written in another case.
  std::string host = ExistingHostPath(path);
  struct stat st;
  if (lstat(host.c_str(), &st) == 0) return kAccessDenied;
  if (mkdir(host.c_str(), 0777) == 0) {
    NoteNewEntry(host);
    return kOk;
  }
  int err = errno;
  if (err == EEXIST) return kAccessDenied;
  // DOS says "path not found" when a parent is missing.
  return Missing(err) ? kPathNotFound : DosErrorFromErrno(err);
}

int ChangeDirectory(std::string_view path) {
  int err = WithCase(path, [](const std::string& p) { return chdir(p.c_str()); });
  if (err == ENOENT) return kPathNotFound;
  return err ? DosErrorFromErrno(err) : kOk;
}

std::string CurrentDirectory() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return ".";
  return buf;
}

int CopyFile(std::string_view from, std::string_view to) {
  int in;
  if (int rc = OpenFile(from, O_RDONLY, &in); rc != kOk) return rc;
  struct stat st;
  if (fstat(in, &st) != 0) {
    int err = errno;
    close(in);
    return DosErrorFromErrno(err);
  }
  std::string target = ExistingHostPath(to);
  size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string temp = dir + "/.drello-copy.XXXXXX";
  int out = mkstemp(temp.data());
  if (out < 0) {
    int err = errno;
    close(in);
    return Missing(err) ? kPathNotFound : DosErrorFromErrno(err);
  }
  int err = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        err = errno;
        break;
      }
      done += w;
    }
    if (err) break;
  }
  close(in);
  if (!err && fchmod(out, st.st_mode & 07777 & ~(S_ISUID | S_ISGID)) != 0) err = errno;
  if (close(out) != 0 && !err) err = errno;
  if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    return DosErrorFromErrno(err);
  }
  NoteNewEntry(target);
  return kOk;
}

int MoveToNewName(std::string_view from, std::string_view to) {
  std::string source = ExistingHostPath(from);
  std::string target = ExistingHostPath(to);
  // A second name for the file, then the first removed: link() never
  // replaces what is there. A file system without hard links moves it by a
  // rename that refuses an existing name instead.
  int err = 0;
  if (link(source.c_str(), target.c_str()) == 0) {
    unlink(source.c_str());
  } else {
    err = errno;
    if (err == EPERM || err == EOPNOTSUPP || err == EMLINK) {
      err = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    }
  }
  if (err == EEXIST) return kFileExists;
  if (err) return Missing(err) ? NotFoundCode(target) : DosErrorFromErrno(err);
  NoteNewEntry(target);
  return kOk;
}

int AppendWholeLine(std::string_view path, std::string_view text) {
  std::string host = ExistingHostPath(path);
  // Opened for reading too, to see how the file ends; a file this user may
  // only write to is appended to all the same.
  int fd = -1;
  for (int access : {O_RDWR, O_WRONLY}) {
    do {
      fd = open(host.c_str(), access | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EACCES) break;
  }
  // ELOOP: a symbolic link in the file's place; ENXIO: a FIFO nobody reads.
  if (fd < 0) return errno == ELOOP || errno == ENXIO ? kAccessDenied : Missing(errno) ? NotFoundCode(host)
                                                                                      : DosErrorFromErrno(errno);
  NoteNewEntry(host);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  std::string line;
  line.reserve(text.size() + 2);
  char last = '\n';
  if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
  if (last != '\n') line += '\n';
  line.append(text);
  line += '\n';
  ssize_t n;
  do {
    n = write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  int code = kOk;
  if (n != static_cast<ssize_t>(line.size())) {
    code = n < 0 ? DosErrorFromErrno(errno) : kDiskFull;
    if (code == kGeneralFailure) code = kDiskWriteError;
    // The part that went out is taken back: the file ends as it was. The
    // caller holds the file's lock, so nobody appended meanwhile.
    if (n > 0 && ftruncate(fd, st.st_size) != 0) code = DosErrorFromErrno(errno);
  }
  if (close(fd) != 0 && code == kOk) code = DosErrorFromErrno(errno);
  return code;
}

bool LinkBelow(std::string_view root, std::string_view path) {
  std::string top = ExistingHostPath(root);
  std::string host = ExistingHostPath(path);
  while (!top.empty() && top.back() == '/') top.pop_back();
  if (host.compare(0, top.size(), top) != 0) return false;
  for (size_t at = host.find('/', top.size() + 1);; at = host.find('/', at + 1)) {
    std::string part = host.substr(0, at);
    struct stat st;
    if (part.size() > top.size() && lstat(part.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    if (at == std::string::npos) return false;
  }
}

int64_t DiskFree(char drive_letter) {
  struct statvfs vfs;
  if (statvfs(DriveDirectory(drive_letter).c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

}  // namespace platform
