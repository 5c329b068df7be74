#include "news/sys_file.h"

#include <array>
#include <unordered_set>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "platform/exit_chain.h"
#include "platform/files.h"
#include "platform/file_lock.h"
#include "platform/text_file.h"

namespace news {

using common::Cfg;
using common::CompareNoCase;
using common::FdAssign;
using common::FdClose;
using common::FdReport;
using common::FdReset;
using common::FileExists;
using common::LowerCase;
using common::NewLine;
using common::ShowError;
using common::ToDosPath;
using common::TrimBlanks;
using common::UpperCase;
using common::kAppending;
using common::kOpening;
using common::kWholeLine;

namespace {

using Parts = std::array<std::string_view, kNameParts>;

// The first ten dot-separated parts of an upper-cased name; parts it does
// not have are filler.
Parts SplitParts(std::string_view name, std::string_view filler) {
  Parts parts;
  parts.fill(filler);
  for (int i = 0; i < kNameParts; ++i) {
    size_t dot = name.find('.');
    parts[i] = name.substr(0, dot);
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  return parts;
}

bool PatternMatches(std::string_view pattern, const Parts& group) {
  Parts wanted = SplitParts(pattern, "ALL");
  for (int i = 0; i < kNameParts; ++i)
    if (wanted[i] != group[i] && wanted[i] != "ALL") return false;
  return true;
}

[[noreturn]] void EndRun() { platform::Halt(1); }

// True for a system name that is a plain file name in the batch folder.
bool IsBatchName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || c == '/' || c == '\\' || c == '|') return false;
  }
  return true;
}

// Adds the line to the system's batch file; false (after the message)
// when it could not.
bool AppendBatchLine(std::string_view system, const std::string& line) {
  std::string path = BatchPath(system);
  // The batch file's lock is held while the line is added: the program
  // that sends the batch files takes it too while it reads a batch file and
  // empties it, so that no line is added in between and lost. A lock that
  // cannot be taken (its file missing and not creatable, not a regular
  // file, or held too long) means no line: the sender could empty the file
  // under it.
  platform::FileLock lock;
  int code = platform::LockExclusive(path, &lock);
  if (!FdReport(static_cast<int16_t>(code), platform::LockPathFor(path), kOpening)) return false;
  // The whole line or nothing, never through a link and only into a
  // regular file; created and appended to in one step, so two postings
  // queueing to a new batch file at the same time never empty each
  // other's line.
  code = platform::AppendWholeLine(path, line);
  platform::Unlock(&lock);
  return FdReport(static_cast<int16_t>(code), path, kAppending);
}

}  // namespace

std::string SysFilePath() { return ToDosPath(Cfg().LIBDIR + "|news|sys"); }

std::string BatchPath(std::string_view system) {
  return ToDosPath(Cfg().SPOOL + "|batch|" + std::string(system));
}

bool GroupMatches(std::string_view group, std::string_view group_list, std::string_view system,
                  std::string_view origin) {
  if (CompareNoCase(system, origin) == 1) return false;
  std::string name = UpperCase(group);
  std::string list = UpperCase(group_list);
  Parts parts = SplitParts(name, "");
  std::string_view rest = list;
  while (true) {
    size_t comma = rest.find(',');
    if (PatternMatches(rest.substr(0, comma), parts)) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

SysLine ParseSysLine(std::string_view line) {
  SysLine parsed;
  if (!line.empty() && line[0] == '#') return parsed;
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    parsed.kind = SysLine::kContinuation;
    parsed.group_list = TrimBlanks(line);
  } else {
    parsed.kind = SysLine::kEntry;
    parsed.system = std::string(line.substr(0, colon));
    parsed.group_list = TrimBlanks(line.substr(colon + 1));
  }
  return parsed;
}

std::string WithServerAlias(std::string_view article_path) {
  std::string path(article_path);
  char alias = Cfg().SERVERALIAS;
  bool alias_set = alias >= 'a' && alias <= 'z';
  bool has_drive = path.size() >= 2 && path[1] == ':' &&
                   ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  if (alias_set && has_drive && LowerCase(path.substr(0, 1))[0] != alias) path[0] = alias;
  return path;
}

namespace {

// The sys file's lines, read again only when the file changed: a program
// that queues many articles (a batch from a neighbour) reads it once.
struct SysCache {
  bool read = false;
  platform::FileVersion version;
  std::vector<SysLine> lines;
};
SysCache sys_cache;

const std::vector<SysLine>& SysLines(const std::string& sys_path) {
  platform::FileVersion version;
  bool known = platform::GetFileVersion(sys_path, &version) == 0;
  if (sys_cache.read && known && version == sys_cache.version) return sys_cache.lines;
  platform::TextFile f;
  FdAssign(f, sys_path);
  if (!FdReset(f)) EndRun();
  sys_cache.lines.clear();
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kWholeLine);
    sys_cache.lines.push_back(ParseSysLine(line));
  }
  if (!FdClose(f)) EndRun();
  sys_cache.read = known;
  sys_cache.version = version;
  return sys_cache.lines;
}

}  // namespace

bool QueueArticle(const std::vector<StoredCopy>& copies, const std::vector<std::string_view>& not_to) {
  std::string sys_path = SysFilePath();
  // The sys file read before and not changed since is not looked for again.
  platform::FileVersion version;
  bool unchanged = sys_cache.read && platform::GetFileVersion(sys_path, &version) == 0 && version == sys_cache.version;
  if (!unchanged && !FileExists(sys_path)) {
    NewLine();
    ShowError("No sys file, article will be posted locally only.");
    return true;
  }
  const std::vector<SysLine>& lines = unchanged ? sys_cache.lines : SysLines(sys_path);
  // The neighbours that got their line (upper case): a neighbour whose
  // entries select several of the groups gets the article once.
  std::unordered_set<std::string> queued_to;
  std::string system;
  bool have_system = false;  // a continuation before any entry is skipped
  bool queued = true;
  for (const SysLine& parsed : lines) {
    if (parsed.kind == SysLine::kComment) continue;
    if (parsed.kind == SysLine::kEntry) {
      system = parsed.system;
      have_system = IsBatchName(system);
      // A name that is no file name in the batch folder ("../x", "a/b")
      // would put the batch file elsewhere: the entry and its further
      // lists are passed over.
      if (!have_system) ShowError("Not a system name in the sys file: \"" + system + "\"");
    }
    if (!have_system || queued_to.count(UpperCase(system))) continue;
    bool excluded = false;
    for (std::string_view name : not_to) excluded = excluded || CompareNoCase(system, name) == 1;
    if (excluded) continue;
    const StoredCopy* selected = nullptr;
    for (const StoredCopy& copy : copies) {
      if (GroupMatches(copy.group, parsed.group_list, system, "")) {
        selected = &copy;
        break;
      }
    }
    if (!selected) continue;
    queued_to.insert(UpperCase(system));
    // A neighbour whose batch file takes no line is reported and the
    // others still get theirs; the run ends with the failure status.
    if (!AppendBatchLine(system, WithServerAlias(selected->path))) queued = false;
  }
  return queued;
}

}  // namespace news
