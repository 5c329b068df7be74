#include "artsend/file_article.h"

#include "artsend/moderation.h"
#include "artsend/sys_file.h"
#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/active.h"
#include "news/article_number.h"
#include "news/article_path.h"
#include "news/header_table.h"
#include "news/pager.h"
#include "news/template.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/exit_chain.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace {

constexpr size_t kStatusCapacity = 80;

// The group named exactly so (the whole name, with letter case), or nullptr.
GroupEntry* GroupNamed(std::string_view name) {
  for (GroupEntry* g = GroupList; g; g = g->Next())
    if (g->Name() == name) return g;
  return nullptr;
}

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
    // active file may lag far behind); after that, another posting is
    // filing at the same time and the next number is tried.
    uint32_t next = candidate + 1;
    if (!scanned) {
      scanned = true;
      uint32_t highest = HighestStored(FolderOf(path));
      if (highest >= next) next = highest + 1;
    }
    if (next == 0) {  // past the highest number there is
      ShowError("No more article numbers in " + std::string(group.Name()) + ".");
      return Placed::kGroupFull;
    }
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
  if (!MatchHeaderLine(line, false, false)) return false;
  std::string trimmed = TrimBlanks(line);
  return !trimmed.empty() && trimmed.back() == ':';
}

void CopyArticle(std::string_view temp_path, platform::TextFile& stored) {
  platform::TextFile temp;
  FdAssign(temp, temp_path);
  if (!FdReset(temp)) EndRun(stored.name);
  bool in_header = true;
  std::string line;
  while (!platform::TextEof(temp)) {
    platform::TextReadLine(temp, &line, kWholeLine);
    if (in_header && line.empty()) in_header = false;
    if (in_header && EmptyListedHeader(line)) continue;
    platform::TextWriteLine(stored, line);
  }
  if (!FdClose(temp)) EndRun(stored.name);
}

void AppendSignature(platform::TextFile& stored) {
  std::string path = SignaturePath();
  if (!FileExists(path)) return;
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

}  // namespace

bool FilingIncomplete = false;

bool ReadNewsgroups(std::string_view temp_path, std::string* value) {
  platform::TextFile f;
  FdAssign(f, temp_path);
  if (!FdReset(f)) return false;
  constexpr std::string_view kName = "newsgroups:";
  int found = 0;
  bool continuing = false;  // the line before was a Newsgroups line
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kWholeLine);
    if (line.empty()) break;  // the end of the header block
    if (line[0] == ' ' || line[0] == '\t') {
      // A folded header line goes on with the one before.
      if (continuing) *value += TrimBlanks(line);
      continue;
    }
    continuing = line.size() >= kName.size() && LowerCase(line.substr(0, kName.size())) == kName;
    if (!continuing) continue;
    if (++found == 1) *value = TrimBlanks(line.substr(kName.size()));
  }
  platform::TextClose(f);
  if (found > 1) {
    ShowError("More than one Newsgroups line: article not filed.");
    return false;
  }
  return true;
}

std::string FileArticle(std::string_view temp_path, std::string_view origin, EntryMode mode) {
  if (!FileExists(temp_path)) return Cut("No TempFile Found: " + std::string(temp_path), kStatusCapacity);
  // The header table's values (for the header lines left out of the copies).
  PageArticle(temp_path, false, false, false);
  std::string list;
  if (!ReadNewsgroups(temp_path, &list)) {
    FilingIncomplete = true;
    return "";
  }
  if (list.empty()) {
    FilingIncomplete = true;
    return "No Newsgroups";
  }
  // The new high numbers are written back into the active file at the end,
  // under its lock: a lock that cannot be taken then would leave the
  // articles filed under numbers the file never gets. It is tried first.
  {
    platform::FileLock lock;
    int code = platform::LockExclusive(ActivePath(), &lock);
    platform::Unlock(&lock);
    if (!FdReport(static_cast<int16_t>(code), platform::LockPathFor(ActivePath()), kOpening)) {
      FilingIncomplete = true;
      return "";
    }
  }
  bool sign = origin == config::LOGNAME && ArticleSignature(mode, false) == SignatureSource::kFiling;
  std::string news_root = ToDosPath(config::NEWS);
  std::string status;
  std::string_view rest = list;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string name(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    GroupEntry* group = GroupNamed(name);
    if (!group) {
      ShowError("Invalid Group: " + name);
      FilingIncomplete = true;
      continue;
    }
    // The Newsgroups line may have been edited after the group was chosen:
    // a moderated group takes no article from here, whichever line names it.
    if (TurnAwayModerated(*group)) {
      FilingIncomplete = true;
      continue;
    }
    if (group->High == UINT32_MAX) {  // the group takes no more articles
      ShowError("No more article numbers in " + std::string(group->Name()) + ".");
      FilingIncomplete = true;
      continue;
    }
    std::string folder = GroupFolderPath(group->Name());
    // A link inside the news tree is refused, by the batch sender too,
    // which sends only what lies in the news folder itself.
    if (platform::LinkBelow(news_root, folder)) {
      // The whole path, as the file diagnostics show one.
      ColorWrite(0, 0, kLightRed, 0, "Error: Not filed in " + std::string(group->Name()) + ": " + folder +
                 " is reached through a symbolic link", kLineEnd);
      FilingIncomplete = true;
      continue;
    }
    // The copy is written under a temporary name in the group's folder and
    // gets its number only once it is complete: a run that is stopped (or
    // a full disk) never leaves part of an article under a number.
    platform::TextFile stored;
    FdAssign(stored, folder + PathSeparator + ".filing");
    // A copy that cannot be made is reported under the number it would get.
    if (!FdReport(static_cast<int16_t>(platform::TextCreateUnique(stored)), ArticlePath(*group, group->High + 1),
                  kRewriting))
      platform::Halt(1);
    std::string temp_copy = stored.name;
    CopyArticle(temp_path, stored);
    if (sign) AppendSignature(stored);
    if (!FdClose(stored)) EndRun(temp_copy);
    uint32_t number;
    Placed placed = PlaceStored(*group, temp_copy, &number);
    if (placed == Placed::kGroupFull) {  // the other groups are still filed
      platform::DeleteFile(temp_copy);
      FilingIncomplete = true;
      continue;
    }
    if (placed == Placed::kFailed) EndRun(temp_copy);
    group->High = number;
    ActiveChanged = true;
    std::string stored_path = ArticlePath(*group, number);
    QueueArticle(group->Name(), stored_path, origin);
    status = Cut("Posted: " + std::string(group->Name()) + " #" + ArticleNumberText(number), kStatusCapacity);
  }
  return status;
}
