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

// The article being filed: a file, read line by line, or a text already
// in memory (an article taken from a batch), split into the same lines.
class ArticleSource {
 public:
  explicit ArticleSource(std::string_view path_or_text, bool in_memory)
      : in_memory_(in_memory), path_(in_memory ? std::string_view() : path_or_text), lines_(in_memory ? path_or_text : "") {}
  // Opens it for reading from the start; false after the diagnostic line.
  bool Open() {
    if (in_memory_) return true;
    FdAssign(file_, path_);
    return FdReset(file_);
  }
  bool Next(std::string* line) {
    if (in_memory_) {
      std::string_view view;
      if (!lines_.Next(&view)) return false;
      line->assign(view);
      return true;
    }
    if (platform::TextEof(file_)) return false;
    platform::TextReadLine(file_, line, kWholeLine);
    return true;
  }
  // Closes it; false after the diagnostic line when the file failed.
  bool Close() { return in_memory_ || FdClose(file_); }

 private:
  bool in_memory_;
  std::string_view path_;
  platform::TextLines lines_;
  platform::TextFile file_;
};

// The header block, from the source opened at its start.
ArticleHeaders ParseHeaders(ArticleSource& source) {
  ArticleHeaders headers;
  HeaderField* current = nullptr;  // the field a folded line goes on with
  std::string line;
  while (source.Next(&line)) {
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
  headers.read = true;
  return headers;
}

// The active file's lock, held while one article is filed; let go before
// the program ends (the exit step that saves the active file takes it).
platform::FileLock filing_lock;

// What became of giving the complete copy its number.
enum class Placed {
  kStored,     // the copy lies under *number
  kGroupFull,  // no free number is left in the group: it takes no more articles
  kFailed,     // the copy could not be given a name (shown)
};

// The lowest free number above the group's high number, or false when none
// is left. The active file may lag far behind the folder (articles filed by
// other software): when the next number is taken, the numbers the folder
// holds are skipped as a whole.
bool FreeNumber(const GroupEntry& group, uint32_t* number) {
  if (GroupFull(group)) return false;
  uint32_t candidate = group.High + 1;
  std::string path = ArticlePath(group, candidate);
  if (FileExists(path)) {
    uint32_t highest = HighestStored(FolderOf(path));
    if (highest >= candidate) candidate = highest + 1;
    if (candidate == 0) return false;  // past the highest number there is
  }
  *number = candidate;
  return true;
}

// Gives the complete copy at temp_path the chosen number, or, when another
// program (one that does not take the active file's lock) took it since,
// the next free one. A number whose file exists is never written over.
Placed PlaceStored(const std::string& folder, const std::string& temp_path, uint32_t chosen, uint32_t* number) {
  uint32_t candidate = chosen;
  bool scanned = false;
  while (true) {
    std::string path = folder + PathSeparator + ArticleNumberText(candidate);
    int code = platform::MoveToNewName(temp_path, path);
    if (code != platform::kFileExists) {
      *number = candidate;
      return FdReport(static_cast<int16_t>(code), path, kRewriting) ? Placed::kStored : Placed::kFailed;
    }
    uint32_t next = candidate + 1;
    if (!scanned) {
      scanned = true;
      uint32_t highest = HighestStored(folder);
      if (highest >= next) next = highest + 1;
    }
    if (next == 0) return Placed::kGroupFull;  // past the highest number there is
    candidate = next;
  }
}

// A listed header line without a value ("Keywords:").
bool EmptyListedHeader(const std::string& line) {
  if (!IsListedHeader(line)) return false;
  std::string trimmed = TrimBlanks(line);
  return !trimmed.empty() && trimmed.back() == ':';
}

// Whether the line starts a header line of that name (any letter case).
bool HeaderNamed(const std::string& line, std::string_view name) {
  return line.size() > name.size() && line[name.size()] == ':' &&
         CompareNoCase(std::string_view(line).substr(0, name.size()), name) == 1;
}

// Copies the article into stored: header lines the header table lists
// without a value are left out; with an Xref line to write, the article's
// own Xref line (and its folded lines) is left out and the new one ends the
// header block. False when the article could not be read (shown).
bool CopyArticle(ArticleSource article, const std::string& xref_line, platform::TextFile& stored) {
  if (!article.Open()) return false;
  bool in_header = true;
  bool skipping = false;  // within an Xref line left out, and its folded lines
  std::string line;
  while (article.Next(&line)) {
    if (in_header && line.empty()) {
      in_header = false;
      if (!xref_line.empty()) platform::TextWriteLine(stored, xref_line);
    }
    if (in_header) {
      bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
      if (!folded) skipping = !xref_line.empty() && HeaderNamed(line, "Xref");
      if (skipping || EmptyListedHeader(line)) continue;
    }
    platform::TextWriteLine(stored, line);
  }
  // An article that is all header block still gets its Xref line.
  if (in_header && !xref_line.empty()) platform::TextWriteLine(stored, xref_line);
  return article.Close();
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

// Stores one copy in the group under the number chosen for it (or the next
// free one) and raises the group; the outcome kStored or kFull. False when
// the copy could not be written (shown; the group is not raised and no
// part of the copy stays).
bool StoreCopy(const ArticleSource& article, const FilingOptions& options, const std::string& xref_line,
               const std::string& folder, uint32_t chosen, GroupFiling* filing) {
  GroupEntry& group = *filing->group;
  // The copy is written under a temporary name in the group's folder and
  // gets its number only once it is complete: a run that is stopped (or
  // a full disk) never leaves part of an article under a number.
  platform::TextFile stored;
  FdAssign(stored, folder + PathSeparator + ".filing");
  // A copy that cannot be made is reported under the number it would get.
  if (!FdReport(static_cast<int16_t>(platform::TextCreateUnique(stored)), ArticlePath(group, chosen), kRewriting))
    return false;
  std::string temp_copy = stored.name;
  bool copied = CopyArticle(article, xref_line, stored);
  if (copied) AppendSignature(options.signature_path, stored);
  if (!FdClose(stored) || !copied) {
    platform::DeleteFile(temp_copy);
    return false;
  }
  uint32_t number;
  Placed placed = PlaceStored(folder, temp_copy, chosen, &number);
  if (placed != Placed::kStored) {
    platform::DeleteFile(temp_copy);
    if (placed == Placed::kFailed) return false;
    filing->outcome = GroupOutcome::kFull;
    return true;
  }
  RaiseHigh(group, number);
  filing->outcome = GroupOutcome::kStored;
  filing->number = number;
  filing->path = ArticlePath(group, number);
  return true;
}

// The Xref line naming every copy about to be stored.
// A group whose folder is missing gets no copy (the copy's failure is
// shown when its turn comes), so it is not named.
std::string XrefLine(const std::string& site, const std::vector<GroupFiling>& groups,
                     const std::vector<uint32_t>& chosen) {
  std::string line = "Xref: " + site;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (chosen[i] == 0) continue;
    platform::FileInfo folder;
    std::string name(groups[i].group->Name());
    if (platform::GetFileInfo(GroupFolderPath(name), &folder) != 0 || !folder.is_directory) continue;
    line += " " + name + ":" + std::to_string(chosen[i]);
  }
  return line;
}

}  // namespace

std::vector<std::string_view> ArticleHeaders::Values(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const HeaderField& field : fields)
    if (CompareNoCase(field.name, name) == 1) values.push_back(field.value);
  return values;
}

ArticleHeaders ReadArticleHeaders(std::string_view path) {
  ArticleSource source(path, /*in_memory=*/false);
  if (!source.Open()) return {};
  ArticleHeaders headers = ParseHeaders(source);
  source.Close();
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

namespace {

FilingResult FileFrom(const ArticleSource& article, const FilingOptions& options, const GroupStep& each_group) {
  FilingResult result;
  ArticleSource reader = article;
  ArticleHeaders headers;
  if (reader.Open()) {
    headers = ParseHeaders(reader);
    reader.Close();
  }
  std::vector<std::string_view> newsgroups = headers.Values("Newsgroups");
  if (!headers.read) result.refused = FilingRefusal::kUnreadable;
  else if (newsgroups.size() > 1) result.refused = FilingRefusal::kTwoNewsgroupsLines;
  else if (newsgroups.empty() || newsgroups[0].empty()) result.refused = FilingRefusal::kNoNewsgroups;
  if (result.refused != FilingRefusal::kNone) return result;
  // Held until every copy is stored: the numbers chosen below stay free,
  // and the high numbers saved at exit can be written.
  if (!FdReport(static_cast<int16_t>(platform::LockExclusive(ActivePath(), &filing_lock)),
                platform::LockPathFor(ActivePath()), kOpening)) {
    result.refused = FilingRefusal::kActiveLocked;
    return result;
  }

  // Each group's outcome, or the number its copy is to get (0: none).
  std::string news_root = ToDosPath(Cfg().NEWS);
  std::vector<uint32_t> chosen;
  std::vector<size_t> same_as;  // a group named before: its index there, else npos
  std::string chosen_groups;  // the groups the caller names instead, joined as the line would be
  for (const std::string& name : options.groups) chosen_groups += (chosen_groups.empty() ? "" : ",") + name;
  std::string_view rest = options.groups.empty() ? newsgroups[0] : std::string_view(chosen_groups);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    GroupFiling& filing = result.groups.emplace_back();
    uint32_t& number = chosen.emplace_back(0);
    size_t& first = same_as.emplace_back(std::string::npos);
    filing.name = std::string(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // The whole name, exactly: a name longer than a group name can be is
    // no group.
    filing.group = filing.name.size() <= kGroupNameCapacity ? FindGroup(filing.name) : nullptr;
    if (filing.group && filing.group->Name() != filing.name) filing.group = nullptr;
    if (!filing.group) {
      filing.outcome = GroupOutcome::kUnknown;
    } else if (IsModerated(*filing.group) && !options.moderated_allowed) {
      // The Newsgroups line may name a moderated group however it came to:
      // such a group takes no article except through its moderator.
      filing.outcome = GroupOutcome::kModerated;
    } else if (!FreeNumber(*filing.group, &number)) {
      filing.outcome = GroupOutcome::kFull;
    } else if (platform::LinkBelow(news_root, GroupFolderPath(filing.group->Name()))) {
      // A link inside the news tree is refused, by the batch sender too,
      // which sends only what lies in the news folder itself.
      filing.outcome = GroupOutcome::kThroughLink;
      filing.path = GroupFolderPath(filing.group->Name());
      number = 0;
    }
    // A group named twice gets one copy: the second name shares the
    // first one's outcome.
    for (size_t i = 0; i + 1 < result.groups.size() && number != 0; ++i) {
      if (result.groups[i].group == filing.group && chosen[i] != 0) {
        number = 0;
        first = i;
      }
    }
  }

  std::string xref_line = options.xref_site.empty() ? "" : XrefLine(options.xref_site, result.groups, chosen);
  for (size_t i = 0; i < result.groups.size(); ++i) {
    GroupFiling& filing = result.groups[i];
    if (same_as[i] != std::string::npos) {
      const GroupFiling& named_before = result.groups[same_as[i]];
      filing.outcome = named_before.outcome;
      filing.number = named_before.number;
      filing.path = named_before.path;
    } else if (chosen[i] != 0 &&
        !StoreCopy(article, options, xref_line, GroupFolderPath(filing.group->Name()), chosen[i], &filing)) {
      if (!options.keep_going) {
        platform::Unlock(&filing_lock);
        platform::Halt(1);
      }
      filing.outcome = GroupOutcome::kNotWritten;
    }
    each_group(filing);
  }
  platform::Unlock(&filing_lock);
  return result;
}

}  // namespace

FilingResult FileArticle(std::string_view path, const FilingOptions& options, const GroupStep& each_group) {
  if (!FileExists(path)) {
    FilingResult result;
    result.refused = FilingRefusal::kNoArticle;
    return result;
  }
  return FileFrom(ArticleSource(path, /*in_memory=*/false), options, each_group);
}

FilingResult FileArticleText(std::string_view text, const FilingOptions& options, const GroupStep& each_group) {
  return FileFrom(ArticleSource(text, /*in_memory=*/true), options, each_group);
}

}  // namespace news
