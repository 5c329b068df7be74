#include "news/active.h"

#include <charconv>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/article_number.h"
#include "news/news_log.h"
#include "common/replace_file.h"
#include "platform/exit_chain.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/text_file.h"

GroupEntry* GroupList = nullptr;
bool ActiveChanged = false;

namespace {

// Lines are read whole: a line cut at 255 characters could lose the last
// digits of its high number and hand out article numbers already in use.
// The name and the distribution are still cut to their capacities.
constexpr size_t kActiveLineCapacity = 65536;

// The entries of the table, in blocks that never move, so that the list's
// links stay valid while the file is read. Past its first small blocks a
// table takes whole huge-page blocks: setting up 100,000 entries then costs
// a few page faults instead of one per 4 KiB of entries.
class GroupStore {
 public:
  GroupStore() = default;
  GroupStore(const GroupStore&) = delete;
  GroupStore& operator=(const GroupStore&) = delete;
  GroupStore(GroupStore&& other) noexcept : blocks_(std::move(other.blocks_)) { other.blocks_.clear(); }
  GroupStore& operator=(GroupStore&& other) noexcept {
    if (this != &other) {
      Clear();
      blocks_ = std::move(other.blocks_);
      other.blocks_.clear();
    }
    return *this;
  }
  ~GroupStore() { Clear(); }

  GroupEntry* Add(GroupEntry&& entry) {
    if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) Grow();
    Block& b = blocks_.back();
    return new (b.entries + b.used++) GroupEntry(std::move(entry));
  }

  size_t size() const {
    size_t n = 0;
    for (const Block& b : blocks_) n += b.used;
    return n;
  }

  void Clear() {
    for (Block& b : blocks_) {
      for (size_t i = 0; i < b.used; ++i) b.entries[i].~GroupEntry();
      if (b.large)
        platform::FreeLargeBlock(b.entries);
      else
        ::operator delete(b.entries);
    }
    blocks_.clear();
  }

 private:
  struct Block {
    GroupEntry* entries;
    size_t capacity;
    size_t used;
    bool large;
  };

  void Grow() {
    constexpr size_t kLargeCapacity = platform::kLargeBlockBytes / sizeof(GroupEntry);
    size_t n = blocks_.size();
    if (n >= 2) {
      if (void* block = platform::AllocateLargeBlock()) {
        blocks_.push_back({static_cast<GroupEntry*>(block), kLargeCapacity, 0, true});
        return;
      }
    }
    size_t capacity = n == 0 ? 64 : n == 1 ? 1024 : kLargeCapacity;
    blocks_.push_back({static_cast<GroupEntry*>(::operator new(capacity * sizeof(GroupEntry))), capacity, 0, false});
  }

  std::vector<Block> blocks_;
};

// A table read from the active file.
struct Table {
  GroupStore groups;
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
std::string_view TakeField(std::string_view* line) {
  size_t semi = line->find(';');
  if (semi == std::string_view::npos) return {};
  std::string_view field = line->substr(0, semi);
  line->remove_prefix(semi + 1);
  return field;
}

// Reads one line into a new entry at the end of the table, or shows the
// message of the first field that is not a number.
bool AddGroupLine(Table* t, std::string_view line, int32_t line_number) {
  GroupEntry entry;
  entry.Name = TakeField(&line).substr(0, kGroupNameCapacity);
  entry.Distribution = TakeField(&line).substr(0, kDistributionCapacity);
  std::string_view expire = TakeField(&line);
  std::string_view low = TakeField(&line);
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
  GroupEntry* added = t->groups.Add(std::move(entry));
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

void AppendNumber(std::string* out, uint32_t value) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}

// One active-file line appended to *out.
void AppendActiveLine(std::string* out, const GroupEntry& group) {
  out->append(group.Name);
  *out += ';';
  out->append(group.Distribution);
  *out += ';';
  AppendNumber(out, group.Expire);
  *out += ';';
  AppendNumber(out, group.Low);
  *out += ';';
  AppendNumber(out, group.High);
}

bool WriteTable(const GroupEntry* first) {
  return ReplaceTextFile(ActivePath(), [first](platform::TextFile& f) {
    // One line buffer for all the lines: a table of 100,000 groups is
    // written without an allocation per line.
    std::string line;
    for (const GroupEntry* g = first; g; g = g->Next) {
      line.clear();
      AppendActiveLine(&line, *g);
      platform::TextWriteLine(f, line);
    }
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
  std::string line;
  AppendActiveLine(&line, group);
  return line;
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
