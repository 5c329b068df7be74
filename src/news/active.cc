#include "news/active.h"

#include <deque>
#include <unordered_map>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/article_number.h"
#include "news/news_log.h"
#include "news/replace_file.h"
#include "platform/exit_chain.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/text_file.h"

GroupEntry* GroupList = nullptr;
bool ActiveChanged = false;

namespace {

// Lines are read whole: a line cut at 255 characters could lose the last
// digits of its high number and hand out article numbers already in use.
// The name and the distribution are still cut to their capacities.
constexpr size_t kActiveLineCapacity = 65536;

// A table read from the active file. The entries live in a deque, which
// keeps their addresses fixed while the file is read.
struct Table {
  std::deque<GroupEntry> groups;
  GroupEntry* first = nullptr;
  GroupEntry* last = nullptr;
};

// The newsgroup table of the program; GroupList is its first entry.
Table table;
// The version of the active file that the table was read from (or last
// written to).
platform::FileVersion table_version;

void ClearTable() {
  table = Table();
  GroupList = nullptr;
}

// The text before the first ";" of line, and line becomes the text after it.
// Without a ";" the field is empty and line stays as it is, so a short line
// fails in the number conversions that follow.
std::string TakeField(std::string_view* line) {
  size_t semi = line->find(';');
  if (semi == std::string_view::npos) return "";
  std::string field(line->substr(0, semi));
  line->remove_prefix(semi + 1);
  return field;
}

// Reads one line into a new entry at the end of the table, or shows the
// message of the first field that is not a number.
bool AddGroupLine(Table* t, std::string_view line, int32_t line_number) {
  GroupEntry entry;
  entry.Name = Cut(TakeField(&line), kGroupNameCapacity);
  entry.Distribution = Cut(TakeField(&line), kDistributionCapacity);
  std::string expire = TakeField(&line);
  std::string low = TakeField(&line);
  struct {
    std::string_view text;
    uint32_t* value;
    const char* message;
  } fields[] = {
      {expire, &entry.Expire, "Bad conversion of expire variable, Line "},
      {low, &entry.Low, "Bad conversion of low sequence variable, Line "},
      {line, &entry.High, "Bad conversion of high sequence variable, Line "},
  };
  for (const auto& field : fields) {
    if (!ParseArticleNumber(field.text, field.value)) {
      NewLine();
      ShowError(field.message + IntToText(line_number));
      return false;
    }
  }
  entry.Prev = t->last;
  GroupEntry* added = &t->groups.emplace_back(std::move(entry));
  if (t->last)
    t->last->Next = added;
  else
    t->first = added;
  t->last = added;
  return true;
}

// Reads the active file into *t, or shows the failure and returns false.
bool ReadTable(const std::string& path, Table* t) {
  if (!FileExists(path)) {
    NewLine();
    ShowError("No " + path + " file found. ");
    return false;
  }
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return false;
  int32_t line_number = 0;
  std::string line;
  bool ok = true;
  while (ok && !platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kActiveLineCapacity);
    ++line_number;
    ok = AddGroupLine(t, line, line_number);
  }
  if (!FdClose(f)) ok = false;
  return ok;
}

bool WriteTable(const GroupEntry* first) {
  return ReplaceTextFile(ActivePath(), [first](platform::TextFile& f) {
    for (const GroupEntry* g = first; g; g = g->Next) platform::TextWriteLine(f, ActiveLine(*g));
  });
}

}  // namespace

std::string ActivePath() { return ToDosPath(config::LIBDIR + "|news|active"); }

bool ReadActive() {
  ClearTable();
  ActiveChanged = false;
  // Taken before the file is read: a change that comes during the reading
  // makes the versions differ at the save, which then merges.
  table_version = platform::FileVersion();
  platform::GetFileVersion(ActivePath(), &table_version);
  if (!ReadTable(ActivePath(), &table)) {
    ClearTable();
    return false;
  }
  GroupList = table.first;
  return true;
}

void LoadActive() {
  if (!ReadActive()) platform::Halt(0);
  ActiveChanged = false;
  platform::AddExitStep(SaveActive);
}

void StartNews() {
  EnsureNewsLog();
  LoadActive();
}

GroupEntry* FindGroup(std::string_view name) {
  std::string wanted = Cut(name, kGroupNameCapacity);
  if (wanted == "*") {
    for (GroupEntry* g = GroupList; g; g = g->Next) ColorWrite(0, 0, kYellow, 0, g->Name, kLineEnd);
    return nullptr;
  }
  for (GroupEntry* g = GroupList; g; g = g->Next)
    if (g->Name == wanted) return g;
  return nullptr;
}

bool RaiseHigh(GroupEntry& group) {
  if (group.High == UINT32_MAX) {
    ShowError("No more article numbers in " + group.Name + ".");
    return false;
  }
  ++group.High;
  ActiveChanged = true;
  return true;
}

std::string ActiveLine(const GroupEntry& group) {
  return group.Name + ";" + group.Distribution + ";" + ArticleNumberText(group.Expire) + ";" +
         ArticleNumberText(group.Low) + ";" + ArticleNumberText(group.High);
}

bool WriteActive() {
  std::string path = ActivePath();
  // Other programs may have raised groups (or the site changed the file)
  // since this one read it. Under the lock the file is read again and each
  // of its groups keeps the higher of its own high number and this
  // program's, so no run ever rolls back another's article numbers.
  platform::FileLock lock;
  // Without a lock file (a folder this user may not write to) the rewrite
  // below fails as well and reports why.
  platform::LockExclusive(path, &lock);
  Table current;
  bool written;
  platform::FileVersion now;
  // Whether the file is written from the table (rather than merged).
  bool from_table = platform::GetFileVersion(path, &now) == 0 && now == table_version;
  if (from_table) {
    // Nobody has written the file since this program read it.
    written = WriteTable(GroupList);
  } else if (FileExists(path) && ReadTable(path, &current)) {
    std::unordered_map<std::string_view, uint32_t> highs;
    highs.reserve(table.groups.size());
    for (const GroupEntry* g = GroupList; g; g = g->Next) highs.emplace(g->Name, g->High);
    for (GroupEntry* g = current.first; g; g = g->Next) {
      auto mine = highs.find(g->Name);
      if (mine != highs.end() && mine->second > g->High) g->High = mine->second;
    }
    written = WriteTable(current.first);
    // The file now differs from the table: a later save merges again.
  } else {
    // A file that is gone or no longer readable is written from the table.
    written = WriteTable(GroupList);
    from_table = true;
  }
  // The file written from the table is the table's version from now on.
  if (written && from_table) platform::GetFileVersion(path, &table_version);
  platform::Unlock(&lock);
  return written;
}

void SaveActive() {
  if (!ActiveChanged) return;
  if (!WriteActive()) platform::Halt(0);
}
