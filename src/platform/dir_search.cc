#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/screen.h"

namespace platform {

// The folder a search reads, held open between FindFirst and the end.
struct SearchFolder {
  DIR* stream;
};

namespace {

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Wildcard match of one part (name or extension) without regard to case.
bool MatchPart(std::string_view s, std::string_view p) {
  size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' ||
                          std::tolower(static_cast<unsigned char>(p[pi])) ==
                              std::tolower(static_cast<unsigned char>(s[si])))) {
      ++si;
      ++pi;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

void SplitExtension(std::string_view s, std::string_view* base, std::string_view* ext, bool* has_dot) {
  size_t dot = s.find_last_of('.');
  *has_dot = dot != std::string_view::npos && dot != 0;
  if (!*has_dot) {
    *base = s;
    *ext = {};
  } else {
    *base = s.substr(0, dot);
    *ext = s.substr(dot + 1);
  }
}

// The code of a search that could not look into a folder. Only a folder
// that is not there is "nothing there" (path not found); any other failure
// (too many open files, no right to read it, a file or a link loop in its
// place) is an error its caller must report.
int SearchError(int err) {
  switch (err) {
    case ENOENT: return kPathNotFound;
    case ENOTDIR: return kNotAFolder;
    case ELOOP: return kLinkLoop;
    default: return DosErrorFromErrno(err);
  }
}

// Fills in a found entry's details: kOk, kNoMoreFiles for an entry that
// is not wanted or has gone meanwhile, or the error that hid it.
int FillInfo(SearchRec* rec, const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? kNoMoreFiles : SearchError(errno);
  bool is_dir = S_ISDIR(st.st_mode);
  if (is_dir && !(rec->wanted & kAttrDirectory)) return kNoMoreFiles;
  rec->attr = is_dir ? kAttrDirectory : kAttrArchive;
  if (!(st.st_mode & 0222)) rec->attr |= kAttrReadOnly;
  rec->size = is_dir ? 0 : st.st_size;
  PackDateTime(st.st_mtime, &rec->date, &rec->time);
  return kOk;
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*" || pattern == "*.*") return true;
  std::string_view nb, ne, pb, pe;
  bool ndot, pdot;
  SplitExtension(name, &nb, &ne, &ndot);
  SplitExtension(pattern, &pb, &pe, &pdot);
  if (!pdot) return MatchPart(name, pattern);
  return MatchPart(nb, pb) && MatchPart(ne, pe);
}

void PackDateTime(time_t t, uint16_t* date, uint16_t* time) {
  struct tm tm;
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900 - 1980;
  if (year < 0) year = 0;
  if (year > 127) year = 127;
  *date = static_cast<uint16_t>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  *time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

int FindFirst(std::string_view pattern_path, uint8_t attributes, SearchRec* rec, bool with_info) {
  FindClose(rec);
  std::string host = HostPath(pattern_path);
  size_t slash = host.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : host.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? host : host.substr(slash + 1);
  rec->wanted = attributes;
  rec->with_info = with_info;
  if (!HasWildcard(pattern)) {
    // One exact name: one stat as written, and a case-insensitive lookup
    // only when the name is not there in this letter case.
    std::string path = host;
    int code = pattern.empty() ? kNoMoreFiles : FillInfo(rec, path);
    if (code == kNoMoreFiles && !pattern.empty()) {
      std::string resolved = ResolveCase(host);
      if (resolved != host) {
        path = resolved;
        code = FillInfo(rec, path);
      }
    }
    size_t cut = path.find_last_of('/');
    rec->name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (code == kNoMoreFiles) {
      struct stat st;
      std::string parent = cut == std::string::npos ? "." : path.substr(0, cut + 1);
      if (stat(parent.c_str(), &st) != 0) return SearchError(errno);
      if (!S_ISDIR(st.st_mode)) return kNotAFolder;
    }
    return code;
  }
  std::string resolved = dir.empty() ? "" : ResolveCase(dir);
  if (!resolved.empty() && resolved.back() != '/') resolved += '/';
  DIR* stream = opendir(resolved.empty() ? "." : resolved.c_str());
  if (!stream) return SearchError(errno);
  rec->dir = new SearchFolder{stream};
  rec->host_dir = resolved;
  rec->pattern = pattern;
  return FindNext(rec);
}

int FindNext(SearchRec* rec) {
  // A check point: a folder of a hundred thousand jobs takes a while.
  CheckBreak();
  if (!rec->dir) return kNoMoreFiles;
  for (;;) {
    errno = 0;
    dirent* e = readdir(rec->dir->stream);
    if (!e) break;
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesDosPattern(name, rec->pattern)) continue;
    if (!rec->with_info) {
      if (e->d_type == DT_DIR && !(rec->wanted & kAttrDirectory)) continue;
      rec->name = name;
      return kOk;
    }
    int code = FillInfo(rec, rec->host_dir + std::string(name));
    if (code == kNoMoreFiles) continue;
    rec->name = name;
    if (code != kOk) FindClose(rec);
    return code;
  }
  // A folder that cannot be read to its end is an error, not its end.
  int err = errno;
  FindClose(rec);
  return err != 0 ? SearchError(err) : kNoMoreFiles;
}

void FindClose(SearchRec* rec) {
  if (!rec->dir) return;
  closedir(rec->dir->stream);
  delete rec->dir;
  rec->dir = nullptr;
}

SearchRec::~SearchRec() { FindClose(this); }

}  // namespace platform
