#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/posix_file.h"

namespace platform {

namespace {

constexpr size_t kReadChunk = 65536;
constexpr size_t kFirstChunk = 4096;
constexpr char kCtrlZ = 0x1A;

// Closes f if it is open and forgets what it had buffered, read or failed,
// before it is opened again.
void StartAnew(TextFile& f) {
  if (f.mode != FileMode::kClosed) TextClose(f);
  f.data.clear();
  f.pos = 0;
  f.at_end = false;
  f.write_error = 0;
}

int Open(TextFile& f, int flags, FileMode mode) {
  StartAnew(f);
  int fd;
  int code = OpenFile(f.name, flags, &fd);
  if (code != kOk) return code;
  f.fd = fd;
  f.mode = mode;
  return kOk;
}

// The first c in [from, stop), or stop.
const char* Find(const char* from, const char* stop, char c) {
  const void* hit = std::memchr(from, c, static_cast<size_t>(stop - from));
  return hit ? static_cast<const char*>(hit) : stop;
}

// Makes at least one unread input byte available; false at the end.
bool Fill(TextFile& f) {
  if (f.pos < f.data.size()) return true;
  if (f.at_end) return false;
  // A check point: a long file (a job description of hundreds of megabytes)
  // is read a chunk at a time, and a signal that comes meanwhile ends the
  // program between two chunks.
  CheckBreak();
  f.data.clear();
  f.pos = 0;
  // Most files read are small: the first read takes a small chunk, so a
  // program that opens thousands of job files does not clear 64 KiB for each.
  size_t chunk = f.data.capacity() < kFirstChunk ? kFirstChunk : kReadChunk;
  f.data.resize(chunk);
  ssize_t n;
  do {
    n = read(f.fd, f.data.data(), chunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    int code = DosErrorFromErrno(errno);
    f.data.clear();
    RunError(code == kGeneralFailure ? kDiskReadError : code, f.name);
  }
  f.data.resize(static_cast<size_t>(n));
  if (n == 0) f.at_end = true;
  return n > 0;
}

// True when the Ctrl-Z at f.pos is the last byte of the file: a file copied
// from DOS may end with one, which is no part of its text. Anywhere else a
// Ctrl-Z is an ordinary byte (an article body may hold one). Reads ahead
// when the Ctrl-Z is the last byte read so far, keeping it unread.
bool AtFinalCtrlZ(TextFile& f) {
  if (f.data[f.pos] != kCtrlZ) return false;
  if (f.pos + 1 < f.data.size()) return false;
  if (f.at_end) return true;
  f.data.erase(0, f.pos);
  f.pos = 0;
  size_t had = f.data.size();
  f.data.resize(had + kReadChunk);
  ssize_t n;
  do {
    n = read(f.fd, f.data.data() + had, kReadChunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    int code = DosErrorFromErrno(errno);
    f.data.resize(had);
    RunError(code == kGeneralFailure ? kDiskReadError : code, f.name);
  }
  f.data.resize(had + static_cast<size_t>(n));
  if (n == 0) f.at_end = true;
  return n == 0;
}

void WriteBytes(TextFile& f, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size() && f.write_error == 0) {
    ssize_t n = write(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int code = n < 0 ? DosErrorFromErrno(errno) : kDiskWriteError;
      f.write_error = code == kGeneralFailure ? kDiskWriteError : code;
      break;
    }
    done += static_cast<size_t>(n);
  }
}

void WriteOut(TextFile& f) {
  WriteBytes(f, f.data);
  f.data.clear();
}

}  // namespace

int TextReset(TextFile& f) { return Open(f, O_RDONLY, FileMode::kInput); }

int TextResetStandardInput(TextFile& f) {
  StartAnew(f);
  f.name = "standard input";
  int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return DosErrorFromErrno(errno);
  f.fd = fd;
  f.mode = FileMode::kInput;
  return kOk;
}

int TextRewrite(TextFile& f) {
  return Open(f, O_WRONLY | O_CREAT | O_TRUNC, FileMode::kOutput);
}

int TextCreateNew(TextFile& f) {
  return Open(f, O_WRONLY | O_CREAT | O_EXCL, FileMode::kOutput);
}

int TextRewritePrivate(TextFile& f) {
  StartAnew(f);
  std::string host = ResolveCase(HostPath(f.name));
  int fd;
  do {
    fd = open(host.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ELOOP ? kAccessDenied : DosErrorFromErrno(errno);
  struct stat st;
  // Emptied only once it is known to be this user's own plain file: a file
  // planted by someone else is neither written nor cut.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0 ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return kAccessDenied;
  }
  NoteNewEntry(host);
  f.fd = fd;
  f.mode = FileMode::kOutput;
  return kOk;
}

namespace {

int CreateUnique(TextFile& f, bool only_owner) {
  StartAnew(f);
  constexpr std::string_view kPattern = ".XXXXXX";
  std::string name = f.name + std::string(kPattern);
  std::string host = HostPath(name);
  // The folder's name is matched without regard to case as everywhere; the
  // new name is made exactly as chosen.
  size_t slash = host.find_last_of('/');
  if (slash != std::string::npos && slash > 0) host = ResolveCase(host.substr(0, slash)) + host.substr(slash);
  if (host.size() < kPattern.size() || host.compare(host.size() - kPattern.size(), kPattern.size(), kPattern) != 0)
    return kPathNotFound;
  // mkostemp creates with O_EXCL and mode 0600: a link in its place is not
  // followed, an existing file is passed over for another name.
  int fd;
  do {
    fd = mkostemp(host.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // A stored article's copy: a name not found means its group folder is
  // missing, reported as for the article's own name.
  if (fd < 0) return errno == ENOENT && !only_owner ? kPathNotFound : DosErrorFromErrno(errno);
  if (!only_owner) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  NoteNewEntry(host);
  name.replace(name.size() - kPattern.size(), kPattern.size(), host.substr(host.size() - kPattern.size()));
  f.name = name;
  f.fd = fd;
  f.mode = FileMode::kOutput;
  return kOk;
}

}  // namespace

int TextCreateUniquePrivate(TextFile& f) { return CreateUnique(f, true); }

int TextCreateUnique(TextFile& f) { return CreateUnique(f, false); }

int TextAppendOrCreate(TextFile& f) {
  return Open(f, O_WRONLY | O_APPEND | O_CREAT, FileMode::kOutput);
}

int TextClose(TextFile& f) {
  if (f.mode == FileMode::kClosed) return kFileNotOpen;
  // A write to a file open for input was refused and is reported here too.
  if (f.mode == FileMode::kOutput) WriteOut(f);
  int code = f.write_error;
  if (close(f.fd) != 0 && code == kOk) code = DosErrorFromErrno(errno);
  f.fd = -1;
  f.mode = FileMode::kClosed;
  f.data.clear();
  f.pos = 0;
  return code;
}

bool TextEof(TextFile& f) {
  if (f.mode != FileMode::kInput) return true;
  if (!Fill(f)) return true;
  return AtFinalCtrlZ(f);
}

void TextReadLine(TextFile& f, std::string* line, size_t capacity, LineEnd end) {
  line->clear();
  if (f.mode != FileMode::kInput) RunError(kFileNotOpenForInput, f.name);
  const bool cr_ends = end != LineEnd::kLineFeed, lf_ends = end != LineEnd::kCarriageReturn;
  while (Fill(f)) {
    // The run of plain characters up to the next line end or Ctrl-Z is
    // taken at once.
    const char* from = f.data.data() + f.pos;
    const char* stop = f.data.data() + f.data.size();
    const char* p = Find(from, stop, lf_ends ? '\n' : '\r');
    if (lf_ends && cr_ends) p = Find(from, p, '\r');
    p = Find(from, p, kCtrlZ);
    size_t take = static_cast<size_t>(p - from);
    if (line->size() < capacity) line->append(from, std::min(take, capacity - line->size()));
    f.pos += take;
    if (p == stop) continue;
    char c = *p;
    if (c == kCtrlZ) {
      if (AtFinalCtrlZ(f)) return;  // the end of the text; stays unread
      if (line->size() < capacity) *line += c;  // an ordinary byte of the line
      ++f.pos;
      continue;
    }
    ++f.pos;
    // A LF right after the CR belongs to the same line end.
    if (c == '\r' && Fill(f) && f.data[f.pos] == '\n') ++f.pos;
    return;
  }
}

void TextWrite(TextFile& f, std::string_view text) {
  if (f.mode != FileMode::kOutput) {
    if (f.write_error == 0) f.write_error = kFileNotOpenForOutput;
    return;
  }
  if (f.data.empty() && text.size() >= kReadChunk) {
    // A large text (a whole file built in memory) goes out as it is,
    // without a copy into the buffer first.
    WriteBytes(f, text);
    return;
  }
  f.data.append(text);
  if (f.data.size() >= kReadChunk) WriteOut(f);
}

void TextReadAll(TextFile& f, TextBlock* block) {
  block->memory = TableMemory();
  block->size = 0;
  if (f.mode != FileMode::kInput) RunError(kFileNotOpenForInput, f.name);
  // What TextReadLine or TextEof has read ahead comes first.
  size_t buffered = f.pos < f.data.size() ? f.data.size() - f.pos : 0;
  struct stat st;
  size_t expected = fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                        ? static_cast<size_t>(st.st_size)
                        : 0;
  // One byte more than the file's size, so the end is seen without a
  // second buffer when the file has not grown.
  size_t capacity = buffered + expected + 1;
  TableMemory bytes(capacity);
  if (buffered) std::memcpy(bytes.data(), f.data.data() + f.pos, buffered);
  size_t size = buffered;
  f.data.clear();
  f.pos = 0;
  while (!f.at_end) {
    if (size == capacity) {
      // The file grew while it was read: a larger block.
      capacity *= 2;
      TableMemory larger(capacity);
      std::memcpy(larger.data(), bytes.data(), size);
      bytes = std::move(larger);
    }
    ssize_t n;
    do {
      n = read(f.fd, bytes.data() + size, capacity - size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      int code = DosErrorFromErrno(errno);
      RunError(code == kGeneralFailure ? kDiskReadError : code, f.name);
    }
    if (n == 0) f.at_end = true;
    size += static_cast<size_t>(n);
  }
  block->memory = std::move(bytes);
  block->size = size;
}

TextLines::TextLines(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {
  if (at_ != end_ && end_[-1] == kCtrlZ) --end_;
  // A text without any CR (a Linux file) has its lines found with one
  // search each.
  has_cr_ = Find(at_, end_, '\r') != end_;
}

bool TextLines::Next(std::string_view* line) {
  if (at_ == end_) return false;
  const char* lf = Find(at_, end_, '\n');
  const char* cr = has_cr_ ? Find(at_, lf, '\r') : lf;
  // The line ends at the first CR or LF, or at the end of the text.
  const char* stop = cr;
  *line = std::string_view(at_, static_cast<size_t>(stop - at_));
  at_ = stop == end_ ? end_ : stop + 1;
  // A LF right after the CR belongs to the same line end.
  if (stop < lf && at_ == lf && lf != end_) ++at_;
  return true;
}

void TextWriteLine(TextFile& f, std::string_view text) {
  TextWrite(f, text);
  TextWrite(f, "\n");
}

int TextFlush(TextFile& f) {
  if (f.mode != FileMode::kOutput) return kFileNotOpen;
  WriteOut(f);
  // A pipe or a device such as /dev/null has nothing to keep: fsync refuses
  // it with EINVAL (or EROFS), which is no write error.
  if (f.write_error == 0 && fsync(f.fd) != 0 && errno != EINVAL && errno != EROFS)
    f.write_error = kDiskWriteError;
  return f.write_error;
}

}  // namespace platform
