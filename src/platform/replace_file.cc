#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/host_path.h"

namespace platform {

namespace {

// Links followed at most from the file's name to the file itself, as the
// kernel does for a path.
constexpr int kMaxLinks = 40;
// Tries at a temporary name before giving up; each name is random, so a
// second try is already rare.
constexpr int kMaxTries = 100;
// The part of the file's name that starts the temporary name: long enough
// to tell whose it is, short enough that the suffix never makes the name
// longer than a folder entry may be.
constexpr size_t kMaxStem = 200;

std::string FolderOf(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

std::string NameOf(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// The file a path names in the end: symbolic links at its last name are
// followed, so that a control file kept elsewhere and linked into the site
// is written where it lies and the link stays. *exists tells whether that
// file exists (and *st is its status).
int FinalTarget(std::string host, std::string* target, struct stat* st, bool* exists) {
  for (int hops = 0;; ++hops) {
    if (lstat(host.c_str(), st) != 0) {
      if (errno != ENOENT) return DosErrorFromErrno(errno);
      *exists = false;
      *target = host;
      return kOk;
    }
    if (!S_ISLNK(st->st_mode)) {
      *exists = true;
      *target = host;
      return kOk;
    }
    if (hops == kMaxLinks) return DosErrorFromErrno(ELOOP);
    std::string link(static_cast<size_t>(st->st_size > 0 ? st->st_size : 255) + 1, '\0');
    ssize_t n = readlink(host.c_str(), link.data(), link.size());
    if (n < 0) return DosErrorFromErrno(errno);
    if (static_cast<size_t>(n) >= link.size()) return DosErrorFromErrno(ELOOP);  // changed meanwhile
    link.resize(static_cast<size_t>(n));
    host = !link.empty() && link[0] == '/' ? link : FolderOf(host) + "/" + link;
  }
}

// Eight letters and digits no other run picks at the same moment.
std::string RandomSuffix() {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[8];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the kernel's randomness: the process, the moment and a count.
    static unsigned counter = 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
                 (static_cast<uint64_t>(now.tv_sec) << 20) ^ (static_cast<uint64_t>(++counter) << 52);
    for (unsigned char& b : bytes) {
      x ^= x >> 33;
      x *= 0xff51afd7ed558ccdULL;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string out;
  for (unsigned char b : bytes) out += kDigits[b % (sizeof kDigits - 1)];
  return out;
}

// Creates a new temporary file beside target: exclusively, so an entry of
// that name already there (a link someone planted, another run's file) is
// never opened. A file that replaces an existing one starts private; one
// that is new gets the usual permissions.
int CreateTemporary(const std::string& target, bool replaces, std::string* temp, int* fd) {
  std::string stem = FolderOf(target) + "/" + NameOf(target).substr(0, kMaxStem) + ".new-";
  for (int tries = 0; tries < kMaxTries; ++tries) {
    *temp = stem + RandomSuffix();
    do {
      *fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                 replaces ? 0600 : 0666);
    } while (*fd < 0 && errno == EINTR);
    if (*fd >= 0) return kOk;
    if (errno == EEXIST) continue;
    if (errno == ENOENT || errno == ENOTDIR) return kPathNotFound;
    return DosErrorFromErrno(errno);
  }
  return kAccessDenied;
}

// Gives the new file the old one's owner, group and permission bits, as
// far as this user may: the group alone when the owner cannot be given away
// (an ordinary user), and then never a set-user or set-group bit.
int KeepOwnerAndMode(int fd, const struct stat& old) {
  struct stat now;
  if (fstat(fd, &now) != 0) return DosErrorFromErrno(errno);
  bool kept = true;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0) {
    kept = false;
    if (now.st_gid != old.st_gid) fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  mode_t mode = old.st_mode & 07777;
  if (!kept) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  if (fchmod(fd, mode) != 0) return DosErrorFromErrno(errno);
  return kOk;
}

// Asks the disk to keep the folder's new entry (the rename).
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int ReplaceFile(std::string_view path, const std::function<void(TextFile&)>& write) {
  std::string target;
  struct stat old;
  bool exists = false;
  if (int code = FinalTarget(ExistingHostPath(path), &target, &old, &exists); code != kOk) return code;
  if (exists) {
    // A folder, a device or a pipe is no control file, and replacing it by
    // one would be no rewrite; a file that may not be written is refused as
    // rewriting it in place would be.
    if (!S_ISREG(old.st_mode)) return kAccessDenied;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return DosErrorFromErrno(errno);
  }
  std::string temp;
  int fd;
  if (int code = CreateTemporary(target, exists, &temp, &fd); code != kOk) return code;
  int code = exists ? KeepOwnerAndMode(fd, old) : kOk;
  TextFile f;
  f.name = temp;
  f.fd = fd;
  f.mode = FileMode::kOutput;
  if (code == kOk) {
    write(f);
    code = TextFlush(f);
  }
  int close_code = TextClose(f);
  if (code == kOk) code = close_code;
  if (code == kOk && rename(temp.c_str(), target.c_str()) != 0) code = DosErrorFromErrno(errno);
  if (code != kOk) {
    unlink(temp.c_str());
    return code;
  }
  NoteNewEntry(target);
  SyncFolder(FolderOf(target));
  return kOk;
}

int ReplaceFile(std::string_view path, std::string_view content) {
  return ReplaceFile(path, [content](TextFile& f) { TextWrite(f, content); });
}

}  // namespace platform
