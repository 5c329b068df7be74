#include "news/filing.h"

#include "common/config.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/article_number.h"
#include "news/article_path.h"
#include "news/header_table.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace news {

using common::Cfg;
using common::CompareNoCase;
using common::FdAssign;
using common::FdClose;
using common::FdReport;
using common::FdReset;
using common::FileExists;
using common::PathSeparator;
using common::ToDosPath;
using common::TrimBlanks;
using common::kGroupNameCapacity;
using common::kOpening;
using common::kRewriting;
using common::kWholeLine;

namespace {

// The highest article number among the files of the folder, or 0.
uint32_t HighestStored(const std::string& folder) {
  uint32_t highest = 0;
  platform::SearchRec rec;
  int code = platform::FindFirst(folder + PathSeparator + "*.*", platform::kAttrAnyFile, &rec, false);
  for (; code == 0; code = platform::FindNext(&rec)) {
    uint32_t number;
    if (ParseArticleNumber(rec.name, &number) && number > highest) highest = number;
  }
  return highest;
}

// The folder of a stored article's path.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("/\\")); }

// What became of giving the complete copy its number.
enum class Placed {
  kStored,     // the copy lies under *number
  kGroupFull,  // no free number is left in the group: it takes no more articles
  kFailed,     // the copy could not be given a name (shown): the run ends
};

// Gives the complete copy at temp_path the lowest free number above the
// group's high number. A number whose file exists is never written over.
Placed PlaceStored(const GroupEntry& group, const std::string& temp_path, uint32_t* number) {
  uint32_t candidate = group.High + 1;
  bool scanned = false;
  while (true) {
    std::string path = ArticlePath(group, candidate);
    int code = platform::MoveToNewName(temp_path, path);
    if (code != platform::kFileExists) {
      *number = candidate;
      return FdReport(static_cast<int16_t>(code), path, kRewriting) ? Placed::kStored : Placed::kFailed;
    }
    // Taken: the first time, jump past every number the folder holds (the
    // active file may lag far behind); after that, another program is
    // filing at the same time and the next number is tried.
    uint32_t next = candidate + 1;
    if (!scanned) {
      scanned = true;
      uint32_t highest = HighestStored(FolderOf(path));
      if (highest >= next) next = highest + 1;
    }
    if (next == 0) return Placed::kGroupFull;  // past the highest number there is
    candidate = next;
  }
}

// Ends the run after a copy that failed: its temporary file goes, the
// copies filed before stay (and are saved at exit).
[[noreturn]] void EndRun(const std::string& temp_copy) {
  platform::DeleteFile(temp_copy);
  platform::Halt(1);
}

// A listed header line without a value ("Keywords:").
bool EmptyListedHeader(const std::string& line) {
  if (!IsListedHeader(line)) return false;
  std::string trimmed = TrimBlanks(line);
  return !trimmed.empty() && trimmed.back() == ':';
}

void CopyArticle(std::string_view path, platform::TextFile& stored) {
  platform::TextFile article;
  FdAssign(article, path);
  if (!FdReset(article)) EndRun(stored.name);
  bool in_header = true;
  std::string line;
  while (!platform::TextEof(article)) {
    platform::TextReadLine(article, &line, kWholeLine);
    if (in_header && line.empty()) in_header = false;
    if (in_header && EmptyListedHeader(line)) continue;
    platform::TextWriteLine(stored, line);
  }
  if (!FdClose(article)) EndRun(stored.name);
}

void AppendSignature(const std::string& path, platform::TextFile& stored) {
  if (path.empty() || !FileExists(path)) return;
  platform::TextFile sig;
  FdAssign(sig, path);
  if (!FdReset(sig)) return;
  platform::TextWriteLine(stored, "---");
  std::string line;
  while (!platform::TextEof(sig)) {
    platform::TextReadLine(sig, &line, kWholeLine);
    platform::TextWriteLine(stored, line);
  }
  FdClose(sig);
}

// The new high numbers are written back into the active file at the end,
// under its lock: a lock that cannot be taken then would leave the
// articles filed under numbers the file never gets. It is tried first.
bool ActiveLockFree() {
  platform::FileLock lock;
  int code = platform::LockExclusive(ActivePath(), &lock);
  platform::Unlock(&lock);
  return FdReport(static_cast<int16_t>(code), platform::LockPathFor(ActivePath()), kOpening);
}

// Stores one copy in the group and raises it; the outcome kStored or kFull.
void StoreCopy(std::string_view path, const FilingOptions& options, const std::string& folder, GroupFiling* filing) {
  GroupEntry& group = *filing->group;
  // The copy is written under a temporary name in the group's folder and
  // gets its number only once it is complete: a run that is stopped (or
  // a full disk) never leaves part of an article under a number.
  platform::TextFile stored;
  FdAssign(stored, folder + PathSeparator + ".filing");
  // A copy that cannot be made is reported under the number it would get.
  if (!FdReport(static_cast<int16_t>(platform::TextCreateUnique(stored)), ArticlePath(group, group.High + 1),
                kRewriting))
    platform::Halt(1);
  std::string temp_copy = stored.name;
  CopyArticle(path, stored);
  AppendSignature(options.signature_path, stored);
  if (!FdClose(stored)) EndRun(temp_copy);
  uint32_t number;
  Placed placed = PlaceStored(group, temp_copy, &number);
  if (placed == Placed::kFailed) EndRun(temp_copy);
  if (placed == Placed::kGroupFull) {
    platform::DeleteFile(temp_copy);
    filing->outcome = GroupOutcome::kFull;
    return;
  }
  RaiseHigh(group, number);
  filing->outcome = GroupOutcome::kStored;
  filing->number = number;
  filing->path = ArticlePath(group, number);
}

}  // namespace

std::vector<std::string_view> ArticleHeaders::Values(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const HeaderField& field : fields)
    if (CompareNoCase(field.name, name) == 1) values.push_back(field.value);
  return values;
}

ArticleHeaders ReadArticleHeaders(std::string_view path) {
  ArticleHeaders headers;
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return headers;
  HeaderField* current = nullptr;  // the field a folded line goes on with
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kWholeLine);
    if (line.empty()) break;  // the end of the header block
    if (line[0] == ' ' || line[0] == '\t') {
      if (current) current->value += TrimBlanks(line);
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      current = nullptr;
      continue;
    }
    headers.fields.push_back({line.substr(0, colon), TrimBlanks(line.substr(colon + 1))});
    current = &headers.fields.back();
  }
  platform::TextClose(f);
  headers.read = true;
  return headers;
}

const GroupFiling* FilingResult::LastStored() const {
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    if (g->outcome == GroupOutcome::kStored) return &*g;
  return nullptr;
}

bool FilingResult::Incomplete() const {
  if (refused != FilingRefusal::kNone) return true;
  for (const GroupFiling& g : groups)
    if (g.outcome != GroupOutcome::kStored) return true;
  return false;
}

FilingResult FileArticle(std::string_view path, const FilingOptions& options, const GroupStep& each_group) {
  FilingResult result;
  if (!FileExists(path)) {
    result.refused = FilingRefusal::kNoArticle;
    return result;
  }
  ArticleHeaders headers = ReadArticleHeaders(path);
  std::vector<std::string_view> newsgroups = headers.Values("Newsgroups");
  if (!headers.read) result.refused = FilingRefusal::kUnreadable;
  else if (newsgroups.size() > 1) result.refused = FilingRefusal::kTwoNewsgroupsLines;
  else if (newsgroups.empty() || newsgroups[0].empty()) result.refused = FilingRefusal::kNoNewsgroups;
  else if (!ActiveLockFree()) result.refused = FilingRefusal::kActiveLocked;
  if (result.refused != FilingRefusal::kNone) return result;

  std::string news_root = ToDosPath(Cfg().NEWS);
  std::string_view rest = newsgroups[0];
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    GroupFiling& filing = result.groups.emplace_back();
    filing.name = std::string(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // The whole name, exactly: a name longer than a group name can be is
    // no group.
    filing.group = filing.name.size() <= kGroupNameCapacity ? FindGroup(filing.name) : nullptr;
    if (filing.group && filing.group->Name() != filing.name) filing.group = nullptr;
    if (!filing.group) {
      filing.outcome = GroupOutcome::kUnknown;
    } else if (IsModerated(*filing.group)) {
      // The Newsgroups line may name a moderated group however it came to:
      // such a group takes no article except through its moderator.
      filing.outcome = GroupOutcome::kModerated;
    } else if (GroupFull(*filing.group)) {
      filing.outcome = GroupOutcome::kFull;
    } else {
      std::string folder = GroupFolderPath(filing.group->Name());
      // A link inside the news tree is refused, by the batch sender too,
      // which sends only what lies in the news folder itself.
      if (platform::LinkBelow(news_root, folder)) {
        filing.outcome = GroupOutcome::kThroughLink;
        filing.path = folder;
      } else {
        StoreCopy(path, options, folder, &filing);
      }
    }
    each_group(filing);
  }
  return result;
}

}  // namespace news
