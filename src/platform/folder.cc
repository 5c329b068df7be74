/*
 * Works on files and subdirectories through the descriptor of an open directory, which a Folder
 * owns until it is closed or destroyed. OpenFolder or OpenFolderIn fills the Folder; the other
 * calls pass its handle to the system together with a relative name, so they keep reaching the
 * same directory even if its path is renamed. A Folder without a handle makes these calls fail at
 * once. Names are used exactly as given: letter case is resolved just once, in OpenFolder.
 */
#include "platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/files.h"

namespace platform {

namespace {

void Stamp(const struct stat& st, FileStamp* stamp) {
  stamp->size = st.st_size;
  PackDateTime(st.st_mtime, &stamp->date, &stamp->time);
}

// Reads an open regular file whole, or its first `limit` bytes. The size
// says how much there is: one read when the file is no longer than the
// limit, so no second read to find the end. Returns 0 or the errno of a
// failed read; `text` holds what was read either way.
int ReadOpenFile(int fd, const struct stat& st, size_t limit, std::string* text) {
  // The smaller of size and limit: a 300-byte file with limit 1024 asks for 300 bytes, a 5000-byte
  // file for 1024. A file that grows after the fstat is cut at its old size; one that shrinks ends
  // the loop early, and the text is trimmed to what arrived.
  size_t want = st.st_size >= 0 && static_cast<uint64_t>(st.st_size) < limit ? static_cast<size_t>(st.st_size) : limit;
  text->resize(want);
  size_t got = 0;
  int err = 0;
  while (got < want) {
    ssize_t n = read(fd, text->data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  text->resize(got);
  return err;
}

}  // namespace

Folder::~Folder() { CloseFolder(this); }

bool OpenFolder(std::string_view path, Folder* folder) {
  // Closes what the folder held before, so one Folder can be used again and again without leaking
  // descriptors.
  CloseFolder(folder);
  std::string host = ExistingHostPath(path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that may be searched but not listed still serves lookups.
  if (fd < 0 && errno == EACCES) fd = open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // On failure this stores -1, the closed state. A handle from the O_PATH fallback serves lookups
  // by name, but NamesIn and ListFolder fail on it because they must open the directory for
  // reading.
  folder->handle = fd;
  return fd >= 0;
}

void CloseFolder(Folder* folder) {
  if (folder->handle >= 0) close(folder->handle);
  // The reset makes a second close harmless; without it the destructor could close a number that
  // by then belongs to another file.
  folder->handle = -1;
}

bool StatInFolder(const Folder& folder, std::string_view name, FileStamp* stamp, bool follow_links) {
  if (folder.handle < 0 || name.empty()) return false;
  std::string z(name);
  struct stat st;
  if (fstatat(folder.handle, z.c_str(), &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
    return false;
  // With links followed just directories are refused, so a device or FIFO still gets a stamp; this
  // stricter test applies to the other mode.
  if (!follow_links && !S_ISREG(st.st_mode)) return false;
  Stamp(st, stamp);
  return true;
}

// Follows a symbolic link to a regular file, unlike ReadFileInFolder. When the open fails, text
// and stamp keep their old values; when a read fails, the stamp is set and text holds the part
// that was read.
bool ReadInFolder(const Folder& folder, std::string_view name, size_t limit, std::string* text,
                  FileStamp* stamp) {
  if (folder.handle < 0 || name.empty()) return false;
  std::string z(name);
  // Without waiting, and regular files only: a FIFO in a file's place
  // must not hang the program.
  int fd = openat(folder.handle, z.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    Stamp(st, stamp);
    ok = ReadOpenFile(fd, st, limit, text) == 0;
  }
  close(fd);
  return ok;
}

int ReadFileInFolder(const Folder& folder, std::string_view name, size_t limit, std::string* text,
                     FileStamp* stamp) {
  text->clear();
  if (folder.handle < 0) return kPathNotFound;
  if (name.empty()) return kFileNotFound;
  std::string z(name);
  // Without waiting (a FIFO must not hang the program) and never through a
  // link: the file must be the folder's own.
  int fd = openat(folder.handle, z.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT) return kFileNotFound;
    // ELOOP means a symbolic link met O_NOFOLLOW; ENXIO can come from a socket, which cannot be
    // opened as a file.
    if (err == ELOOP || err == ENXIO) return kAccessDenied;
    return DosErrorFromErrno(err);
  }
  struct stat st;
  int code = kOk;
  if (fstat(fd, &st) != 0) code = DosErrorFromErrno(errno);
  else if (!S_ISREG(st.st_mode)) code = kAccessDenied;
  if (code == kOk) {
    Stamp(st, stamp);
    if (int err = ReadOpenFile(fd, st, limit, text); err != 0) code = DosErrorFromErrno(err);
  }
  close(fd);
  return code;
}

// O_NOFOLLOW guards just the last name of a path, so each name is opened by itself, relative to
// the one before. The folder must not be the parent object, since it is closed before the parent's
// handle is read.
int OpenFolderIn(const Folder& parent, std::string_view relative, Folder* folder) {
  CloseFolder(folder);
  if (parent.handle < 0) return kPathNotFound;
  // Borrowed from the parent until the first step replaces it, so each close below must first rule
  // out this handle.
  int dir = parent.handle;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string part(relative.substr(start, end - start));
    start = end + 1;
    // Skips the empty names that doubled, leading or trailing slashes give: "/a//b/" opens a, then
    // b, and never starts at the root.
    if (part.empty()) continue;
    int next = part == "." || part == ".." ? -1
                                           : openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Taken before the close below, which may change errno. The names "." and ".." are refused
    // like links, so the walk cannot leave the parent.
    int err = part == "." || part == ".." ? ELOOP : errno;
    if (dir != parent.handle) close(dir);
    if (next < 0) {
      if (err == ENOENT) return kPathNotFound;
      if (err == ELOOP || err == ENOTDIR) return kAccessDenied;
      return DosErrorFromErrno(err);
    }
    dir = next;
  }
  // No name was opened, as with "" or "/". The folder gets a duplicate, because two Folders with
  // one descriptor would both close it.
  if (dir == parent.handle) {
    dir = fcntl(parent.handle, F_DUPFD_CLOEXEC, 0);
    if (dir < 0) return DosErrorFromErrno(errno);
  }
  folder->handle = dir;
  return kOk;
}

bool DirectoryIn(const Folder& folder, std::string_view relative) {
  if (folder.handle < 0 || relative.empty()) return false;
  std::string z(relative);
  struct stat st;
  // Links are followed here, as a change of directory would follow them, and the search permission
  // is asked for separately.
  return fstatat(folder.handle, z.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode) &&
         faccessat(folder.handle, z.c_str(), X_OK, 0) == 0;
}

int MakeDirectoryIn(const Folder& folder, std::string_view relative) {
  if (folder.handle < 0) return kPathNotFound;
  std::string z(relative);
  if (mkdirat(folder.handle, z.c_str(), 0777) == 0) return kOk;
  int err = errno;
  if (err == EEXIST) return kAccessDenied;
  return err == ENOENT || err == ENOTDIR ? kPathNotFound : DosErrorFromErrno(err);
}

bool NamesIn(const Folder& folder, std::string_view relative, std::vector<std::string>* names) {
  names->clear();
  if (folder.handle < 0) return false;
  // An empty name would fail with ENOENT, so the folder itself is asked for as ".".
  std::string z = relative.empty() ? std::string(".") : std::string(relative);
  int fd = openat(folder.handle, z.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // From here the stream owns fd and closedir closes it; fd is closed by hand just when no stream
  // was made.
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end, so
    // it must be zero before each call.
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) break;
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  // A folder that could not be read to its end is not known whole.
  bool whole = errno == 0;
  closedir(dir);
  return whole;
}

int ListFolder(const Folder& folder, const std::function<bool(std::string_view name)>& wanted,
               std::vector<FolderEntry>* entries) {
  entries->clear();
  if (folder.handle < 0) return kPathNotFound;
  // A reading of its own, so that the folder's handle keeps its place for
  // the lookups by name.
  int fd = openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  DIR* dir = fdopendir(fd);
  if (!dir) {
    int err = errno;
    close(fd);
    return DosErrorFromErrno(err);
  }
  int code = kOk;
  for (;;) {
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      if (errno != 0) code = DosErrorFromErrno(errno);
      break;
    }
    std::string_view name = e->d_name;
    // The name is tested before the fstatat, which spares the system call for names that are not
    // wanted.
    if (name == "." || name == ".." || !wanted(name)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // The entry was removed between readdir and this lookup. Other errors stop the listing, and
      // entries then keeps what was gathered so far.
      if (errno == ENOENT) continue;
      code = DosErrorFromErrno(errno);
      break;
    }
    entries->push_back(FolderEntry{std::string(name), S_ISREG(st.st_mode), static_cast<int64_t>(st.st_mtime)});
  }
  closedir(dir);
  return code;
}

int DeleteInFolder(const Folder& folder, std::string_view name) {
  if (folder.handle < 0) return kPathNotFound;
  // A slash would let the name reach into another directory, so it is answered as a name the
  // folder does not have.
  if (name.empty() || name.find('/') != std::string_view::npos) return kFileNotFound;
  std::string z(name);
  if (unlinkat(folder.handle, z.c_str(), 0) == 0) return kOk;
  int err = errno;
  if (err == ENOENT) return kFileNotFound;
  // Systems differ in the error for unlinking a directory, and EPERM has other causes too, so a
  // second look decides whether the name is a folder.
  if (err == EISDIR || err == EPERM) {
    struct stat st;
    if (fstatat(folder.handle, z.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  }
  return DosErrorFromErrno(err);
}

}  // namespace platform
