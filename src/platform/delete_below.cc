#include "platform/delete_below.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/files.h"

namespace platform {
namespace {

std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Opens the folder that holds the file, walking down from root without
// following links; *fd is then that folder and *name the file's name.
int WalkBelow(std::string_view root, std::string_view path, int* fd, std::string* name) {
  *fd = -1;
  std::string host_base = ExistingHostPath(root), host_path = ExistingHostPath(path);
  bool absolute = !host_base.empty() && host_base[0] == '/';
  if (absolute != (!host_path.empty() && host_path[0] == '/')) return kAccessDenied;
  std::vector<std::string> base = Components(host_base);
  std::vector<std::string> parts = Components(host_path);
  if (parts.size() <= base.size()) return kAccessDenied;
  for (size_t i = 0; i < base.size(); ++i)
    if (parts[i] != base[i]) return kAccessDenied;
  for (size_t i = base.size(); i < parts.size(); ++i)
    if (parts[i] == "." || parts[i] == "..") return kAccessDenied;

  std::string host_root = absolute ? "/" : "./";
  for (const std::string& part : base) host_root += part + "/";
  int dir = open(host_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno == ENOENT ? kPathNotFound : DosErrorFromErrno(errno);
  for (size_t i = base.size(); i + 1 < parts.size(); ++i) {
    int next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int err = errno;
    close(dir);
    if (next < 0) {
      if (err == ENOENT) return kPathNotFound;
      if (err == ELOOP || err == ENOTDIR) return kAccessDenied;
      return DosErrorFromErrno(err);
    }
    dir = next;
  }
  *name = parts.back();
  struct stat st;
  if (fstatat(dir, name->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    int err = errno;
    close(dir);
    return err == ENOENT ? kFileNotFound : DosErrorFromErrno(err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(dir);
    return kAccessDenied;
  }
  *fd = dir;
  return kOk;
}

// Whether an immutable or append-only mark forbids changing the entry
// name of the open folder dir (the folder itself when name is empty).
bool Unchangeable(int dir, const std::string& name) {
  struct statx sx;
  int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
  if (statx(dir, name.c_str(), flags, STATX_BASIC_STATS, &sx) != 0) return false;
  const uint64_t marks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  return (sx.stx_attributes_mask & sx.stx_attributes & marks) != 0;
}

// Whether this process may delete the file name from the open folder dir:
// 0, or the DOS error number unlinkat would give, asked without deleting.
int DeletePermission(int dir, const std::string& name) {
  // Write and search permission on the folder (a read-only disk answers
  // EROFS here as the deletion would).
  if (faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) return DosErrorFromErrno(errno);
  struct stat folder, file;
  if (fstat(dir, &folder) != 0 || fstatat(dir, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
    return DosErrorFromErrno(errno);
  // In a sticky folder (/tmp's kind) only the file's owner, the folder's
  // owner and root may delete.
  uid_t me = geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && me != file.st_uid && me != folder.st_uid)
    return DosErrorFromErrno(EPERM);
  if (Unchangeable(dir, "") || Unchangeable(dir, name)) return DosErrorFromErrno(EPERM);
  return kOk;
}

}  // namespace

int CheckDeleteBelow(std::string_view root, std::string_view path) {
  int dir;
  std::string name;
  int code = WalkBelow(root, path, &dir, &name);
  if (code != kOk) return code;
  code = DeletePermission(dir, name);
  close(dir);
  return code;
}

int CheckFileBelow(std::string_view root, std::string_view path) {
  int dir;
  std::string name;
  int code = WalkBelow(root, path, &dir, &name);
  if (dir >= 0) close(dir);
  return code;
}

int DeleteFileBelow(std::string_view root, std::string_view path) {
  int dir;
  std::string name;
  int code = WalkBelow(root, path, &dir, &name);
  if (code != kOk) return code;
  if (unlinkat(dir, name.c_str(), 0) != 0) code = DosErrorFromErrno(errno);
  close(dir);
  return code;
}

}  // namespace platform
