#include "artsend/file_article.h"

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
#include "platform/files.h"
#include "platform/text_file.h"

namespace {

constexpr size_t kStatusCapacity = 80;
// Article lines are copied whole: a body line is never cut.
constexpr size_t kArticleLineCapacity = 1 << 20;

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

// What became of creating a group's stored article.
enum class Created {
  kStored,     // the file is open under *number
  kGroupFull,  // no free number is left in the group: it takes no more articles
  kFailed,     // the file could not be made: the run ends
};

// Creates the stored article for the group under the lowest free number
// above its high number; the diagnostic line is shown when it does not.
Created CreateStored(const GroupEntry& group, platform::TextFile& f, uint32_t* number) {
  uint32_t candidate = group.High + 1;
  bool scanned = false;
  while (true) {
    std::string path = ArticlePath(group, candidate);
    FdAssign(f, path);
    int code = platform::TextCreateNew(f);
    if (code != platform::kFileExists) {
      *number = candidate;
      return FdReport(static_cast<int16_t>(code), f.name, kRewriting) ? Created::kStored : Created::kFailed;
    }
    // Taken: the first time, jump past every number the folder holds (the
    // active file may lag far behind); after that, another posting is
    // filing at the same time and the next number is tried.
    uint32_t next = candidate + 1;
    if (!scanned) {
      scanned = true;
      std::string folder = path.substr(0, path.find_last_of("/\\"));
      uint32_t highest = HighestStored(folder);
      if (highest >= next) next = highest + 1;
    }
    if (next == 0) {  // past the highest number there is
      ShowError("No more article numbers in " + std::string(group.Name()) + ".");
      return Created::kGroupFull;
    }
    candidate = next;
  }
}

[[noreturn]] void EndRun(const std::string& stored_path) {
  platform::DeleteFile(stored_path);
  platform::Halt(0);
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
    platform::TextReadLine(temp, &line, kArticleLineCapacity);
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
    platform::TextReadLine(sig, &line, kArticleLineCapacity);
    platform::TextWriteLine(stored, line);
  }
  FdClose(sig);
}

}  // namespace

std::string FileArticle(std::string_view temp_path, std::string_view origin, EntryMode mode) {
  if (!FileExists(temp_path)) return Cut("No TempFile Found: " + std::string(temp_path), kStatusCapacity);
  PageArticle(temp_path, false, false, false);
  std::string list = ExpandTemplate("%n");
  if (list.empty()) return "No Newsgroups";
  bool sign = origin == config::LOGNAME && ArticleSignature(mode, false) == SignatureSource::kFiling;
  std::string status;
  std::string_view rest = list;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string name(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    GroupEntry* group = GroupNamed(name);
    if (!group) {
      ShowError("Invalid Group: " + name);
      continue;
    }
    if (group->High == UINT32_MAX) {  // the group takes no more articles
      ShowError("No more article numbers in " + std::string(group->Name()) + ".");
      continue;
    }
    platform::TextFile stored;
    uint32_t number;
    Created created = CreateStored(*group, stored, &number);
    if (created == Created::kGroupFull) continue;  // the other groups are still filed
    if (created == Created::kFailed) platform::Halt(0);
    CopyArticle(temp_path, stored);
    if (sign) AppendSignature(stored);
    if (!FdClose(stored)) EndRun(stored.name);
    group->High = number;
    ActiveChanged = true;
    QueueArticle(group->Name(), stored.name, origin);
    status = Cut("Posted: " + std::string(group->Name()) + " #" + ArticleNumberText(number), kStatusCapacity);
  }
  return status;
}
