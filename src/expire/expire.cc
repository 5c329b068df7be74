#include "expire/expire.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/config.h"
#include "common/console.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/active.h"
#include "news/article_number.h"
#include "news/article_path.h"
#include "platform/dos_error.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/folder.h"

namespace expire {

using common::Cfg;
using common::ColorWrite;
using common::CompareNoCase;
using common::PathSeparator;
using common::Diagnostic;
using common::DiagnosticLine;
using common::ToDosPath;
using common::kAtCursor;
using common::kBlack;
using common::kKeepColour;
using common::kLightMagenta;
using common::kLightRed;
using common::kLineEnd;
using common::kNothing;
using common::kWhite;
using news::ActivePath;
using news::ArticleNumberText;
using news::GroupEntry;
using news::GroupFolderPath;
using news::GroupList;
using news::ParseArticleNumber;

namespace {

constexpr std::string_view kFilingPrefix = ".filing.";
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// How much of an article is read for its Message-ID and Xref lines: far
// more than any header block this site writes or takes.
constexpr size_t kHeaderReadLimit = 64 * 1024;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

void Say(const std::string& text) { ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, text, kLineEnd); }

// The "Error:" and "Warning:" lines of a run from cron, whole: a path is
// never cut to the width of a screen line. An error marks the run's work
// as not done.
void ShowError(const std::string& text) {
  DiagnosticLine diagnostic;
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "Error: ", kNothing);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, text, kLineEnd);
}

void ShowWarning(const std::string& text) {
  DiagnosticLine diagnostic(Diagnostic::kKeepsStatus);
  ColorWrite(kAtCursor, kAtCursor, kLightMagenta, kBlack, "Warning: ", kNothing);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, text, kLineEnd);
}

}  // namespace

bool ParseExpireArguments(const std::vector<std::string>& args, ExpireOptions* options, std::string* problem) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-n") {
      options->dry_run = true;
    } else if (arg.rfind("-m", 0) == 0) {
      std::string days = arg.size() > 2 ? arg.substr(2) : std::string();
      if (arg.size() == 2) {
        if (i + 1 == args.size()) {
          *problem = "option -m needs a number of days";
          return false;
        }
        days = args[++i];
      }
      uint32_t value = 0;
      if (!ParseArticleNumber(days, &value) || days.empty() || days[0] == ' ') {
        *problem = "not a number of days: " + days;
        return false;
      }
      options->history_margin_days = value;
    } else {
      *problem = (!arg.empty() && arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg;
      return false;
    }
  }
  return true;
}

bool ArticleNumberName(std::string_view name, uint32_t* number) {
  if (name.empty() || name[0] < '1' || name[0] > '9') return false;
  for (char c : name)
    if (c < '0' || c > '9') return false;
  return ParseArticleNumber(name, number);
}

ArticleIds ReadArticleIds(std::string_view text) {
  ArticleIds ids;
  // The header lines, each with its folded lines joined to it.
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;
    if ((line[0] == ' ' || line[0] == '\t')) {
      if (!lines.empty()) lines.back().append(" ").append(Trim(line));
      continue;
    }
    lines.emplace_back(line);
  }
  bool xref_seen = false;
  for (const std::string& line : lines) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string_view name = Trim(std::string_view(line).substr(0, colon));
    std::string_view value = Trim(std::string_view(line).substr(colon + 1));
    if (ids.message_id.empty() && CompareNoCase(name, "Message-ID") == 1) {
      ids.message_id = std::string(value);
    } else if (!xref_seen && CompareNoCase(name, "Xref") == 1) {
      xref_seen = true;
      bool site = true;
      while (!value.empty()) {
        size_t blank = value.find_first_of(" \t");
        std::string_view word = value.substr(0, blank);
        value = blank == std::string_view::npos ? std::string_view() : Trim(value.substr(blank));
        if (site) {  // the first word names the site that wrote the line
          site = false;
          continue;
        }
        size_t at = word.rfind(':');
        uint32_t number = 0;
        if (at == std::string_view::npos || at == 0 || !ArticleNumberName(word.substr(at + 1), &number)) continue;
        ids.copies.emplace_back(std::string(word.substr(0, at)), number);
      }
    }
  }
  return ids;
}

namespace {

// A copy of an expired article that lies in another group: removed when
// the file of that number there is the same article.
struct Copy {
  uint32_t number;
  std::string message_id;
};

// One group's share of the run, gathered while its folder is read.
struct GroupWork {
  GroupEntry* group = nullptr;
  bool listed = false;             // its folder was read
  std::vector<uint32_t> present;   // the article numbers found there
  std::vector<uint32_t> expired;   // those older than the group's expiry
  std::vector<Copy> copies;        // copies of other groups' expired articles
  std::vector<std::string> stale;  // filing temporaries older than a day
};

enum class FolderState { kOpen, kMissing, kThroughLink, kUnreadable };

// Opens a group's folder as the filing finds it; never through a symbolic
// link inside the news tree (the filing stores nothing there).
FolderState OpenGroupFolder(const std::string& news_root, const GroupEntry& group, platform::Folder* folder,
                            int* code) {
  std::string path = GroupFolderPath(group.Name());
  if (platform::LinkBelow(news_root, path)) return FolderState::kThroughLink;
  if (platform::OpenFolder(path, folder)) return FolderState::kOpen;
  platform::FileInfo info;
  *code = platform::GetFileInfo(path, &info);
  if (*code == platform::kFileNotFound || *code == platform::kPathNotFound) return FolderState::kMissing;
  if (*code == platform::kOk) *code = platform::kAccessDenied;  // there, but no folder that opens
  return FolderState::kUnreadable;
}

// Opens the folder for the run's own use, with the failure shown.
// A folder that is not there holds no article: no line.
bool OpenForRun(const std::string& news_root, const GroupEntry& group, platform::Folder* folder) {
  int code = platform::kOk;
  FolderState state = OpenGroupFolder(news_root, group, folder, &code);
  std::string path = GroupFolderPath(group.Name());
  if (state == FolderState::kThroughLink)
    ShowError("The folder " + path + " of " + std::string(group.Name()) +
              " is reached through a symbolic link; its articles are left as they are.");
  else if (state == FolderState::kUnreadable)
    ShowError("Cannot read the folder " + path + ": error " + platform::DosErrorNumber(code) + ".");
  return state == FolderState::kOpen;
}

std::string FilePath(const GroupEntry& group, std::string_view name) {
  return GroupFolderPath(group.Name()) + PathSeparator + std::string(name);
}

// The Message-ID of the article file of that number in an open folder, ""
// when it has none or cannot be read.
std::string MessageIdIn(const platform::Folder& folder, uint32_t number) {
  std::string text;
  platform::FileStamp stamp;
  if (platform::ReadFileInFolder(folder, ArticleNumberText(number), kHeaderReadLimit, &text, &stamp) != platform::kOk)
    return {};
  return ReadArticleIds(text).message_id;
}

// Phase one for a group: reads its folder once and records the articles
// there, those that have expired, the copies of those in other groups and
// the stale temporaries.
void ReadGroup(const std::string& news_root, int64_t now, GroupWork& work, std::vector<GroupWork>& all,
               const std::unordered_map<std::string_view, size_t>& by_name) {
  platform::Folder folder;
  if (!OpenForRun(news_root, *work.group, &folder)) return;
  std::vector<platform::FolderEntry> entries;
  uint32_t number = 0;
  int code = platform::ListFolder(
      folder, [&](std::string_view name) { return name.rfind(kFilingPrefix, 0) == 0 || ArticleNumberName(name, &number); },
      &entries);
  if (code != platform::kOk) {
    ShowError("Cannot read the folder " + GroupFolderPath(work.group->Name()) + ": error " +
              platform::DosErrorNumber(code) + ".");
    return;
  }
  work.listed = true;
  const uint32_t days = work.group->Expire;
  const int64_t cutoff = now - static_cast<int64_t>(days) * kSecondsPerDay;
  for (const platform::FolderEntry& entry : entries) {
    if (!entry.regular) continue;  // a link or a folder is no article of this tree
    if (entry.name.rfind(kFilingPrefix, 0) == 0) {
      if (entry.modified < now - kStaleFilingSeconds) work.stale.push_back(entry.name);
      continue;
    }
    if (!ArticleNumberName(entry.name, &number)) continue;
    work.present.push_back(number);
    if (days == 0 || entry.modified >= cutoff) continue;
    work.expired.push_back(number);
    std::string text;
    platform::FileStamp stamp;
    if (platform::ReadFileInFolder(folder, entry.name, kHeaderReadLimit, &text, &stamp) != platform::kOk) continue;
    ArticleIds ids = ReadArticleIds(text);
    // Without a Message-ID no copy can be told to be the same article.
    if (ids.message_id.empty()) continue;
    for (auto& [group_name, copy_number] : ids.copies) {
      if (group_name == work.group->Name()) continue;
      auto found = by_name.find(group_name);
      if (found == by_name.end()) continue;
      all[found->second].copies.push_back(Copy{copy_number, ids.message_id});
    }
  }
}

// The active file's lock, held while files of the news tree are removed.
class ActiveLock {
 public:
  bool Take() {
    int code = platform::LockExclusive(ActivePath(), &lock_);
    if (code == platform::kOk) return true;
    ShowError("Cannot lock " + ActivePath() + ": error " + platform::DosErrorNumber(code) +
              "; no more articles are removed.");
    return false;
  }
  ~ActiveLock() { platform::Unlock(&lock_); }

 private:
  platform::FileLock lock_;
};

// Phase two for a group: removes (or lists) its expired articles, the
// copies of other groups' expired articles that are the same article, and
// its stale temporaries, then raises its low number. False when the
// active file's lock could not be taken: nothing more may be removed.
bool RemoveFromGroup(const std::string& news_root, const ExpireOptions& options, GroupWork& work, long* articles_total,
                     long* groups_total) {
  if (!work.listed) return true;
  GroupEntry& group = *work.group;
  std::unordered_set<uint32_t> removed;
  bool has_work = !work.expired.empty() || !work.copies.empty() || !work.stale.empty();
  if (has_work) {
    platform::Folder folder;
    if (!OpenForRun(news_root, group, &folder)) return true;
    // A real run holds the lock from here, so that a copy checked to be the
    // expired article is still that article when it is removed.
    ActiveLock lock;
    if (!options.dry_run && !lock.Take()) return false;
    std::vector<uint32_t> doomed = work.expired;
    std::unordered_set<uint32_t> doomed_set(doomed.begin(), doomed.end());
    for (const Copy& copy : work.copies) {
      if (doomed_set.count(copy.number)) continue;
      if (MessageIdIn(folder, copy.number) != copy.message_id) continue;
      doomed.push_back(copy.number);
      doomed_set.insert(copy.number);
    }
    if (options.dry_run) {
      for (uint32_t number : doomed) Say("would remove " + FilePath(group, ArticleNumberText(number)));
      for (const std::string& name : work.stale)
        Say("would remove " + FilePath(group, name) + " (left by a filing that did not finish)");
      return true;
    }
    for (uint32_t number : doomed) {
      int code = platform::DeleteInFolder(folder, ArticleNumberText(number));
      if (code == platform::kOk) removed.insert(number);
      else if (code != platform::kFileNotFound)  // gone meanwhile: nothing to do
        ShowError("Cannot remove " + FilePath(group, ArticleNumberText(number)) + ": error " +
                  platform::DosErrorNumber(code) + ".");
    }
    for (const std::string& name : work.stale) {
      int code = platform::DeleteInFolder(folder, name);
      if (code == platform::kOk)
        ShowWarning("Removed " + FilePath(group, name) + ", left by a filing that did not finish.");
      else if (code != platform::kFileNotFound)
        ShowError("Cannot remove " + FilePath(group, name) + ": error " + platform::DosErrorNumber(code) + ".");
    }
  }
  if (options.dry_run) return true;
  // The lowest number still there; with none left, the number the next
  // article will get (High itself for a full group, so the value stays a
  // 32-bit one). A group that never had an article keeps its 0.
  bool any = false;
  uint32_t lowest = 0;
  for (uint32_t number : work.present) {
    if (removed.count(number)) continue;
    if (!any || number < lowest) lowest = number;
    any = true;
  }
  if (!any && group.High == 0) return true;
  uint32_t low = any ? lowest : group.High == UINT32_MAX ? group.High : group.High + 1;
  if (low > group.Low) {
    group.Low = low;
    news::ActiveChanged = true;
  }
  if (!removed.empty()) {
    *articles_total += static_cast<long>(removed.size());
    ++*groups_total;
    Say(std::string(group.Name()) + ": " + std::to_string(removed.size()) + " removed, low number " +
        ArticleNumberText(group.Low));
  }
  return true;
}

}  // namespace

void ExpireArticles(const ExpireOptions& options, int64_t now) {
  std::vector<GroupWork> work;
  std::unordered_map<std::string_view, size_t> by_name;
  for (GroupEntry* g = GroupList; g; g = g->Next()) {
    by_name.emplace(g->Name(), work.size());  // the first line of a name counts, as for the filing
    work.emplace_back().group = g;
  }
  const std::string news_root = ToDosPath(Cfg().NEWS);
  for (GroupWork& w : work) ReadGroup(news_root, now, w, work, by_name);
  long articles = 0, groups = 0;
  for (GroupWork& w : work) {
    if (!RemoveFromGroup(news_root, options, w, &articles, &groups)) break;
  }
  if (!options.dry_run)
    Say(std::to_string(articles) + (articles == 1 ? " article" : " articles") + " removed from " +
        std::to_string(groups) + (groups == 1 ? " group" : " groups"));
}

}  // namespace expire
