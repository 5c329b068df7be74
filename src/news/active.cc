#include "news/active.h"

#include <charconv>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/news_log.h"
#include "common/replace_file.h"
#include "platform/exit_chain.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace news {

using common::Cfg;
using common::ColorWrite;
using common::Cut;
using common::FdAssign;
using common::FdClose;
using common::FdReport;
using common::FdReset;
using common::FileExists;
using common::IntToText;
using common::NewLine;
using common::ReplaceTextFile;
using common::ShowError;
using common::ToDosPath;
using common::kAtCursor;
using common::kBlack;
using common::kGroupNameCapacity;
using common::kLineEnd;
using common::kOpening;
using common::kYellow;

GroupEntry* GroupList = nullptr;
bool ActiveChanged = false;

// A table read from the active file: the file's text and one entry per
// line, in file order, each entry referring to its line in the text.
struct GroupTable {
  platform::TextBlock text;
  // Room for the entries, one after the other; count of them are used.
  platform::TableMemory room;
  size_t count = 0;

  GroupEntry* entries() const { return reinterpret_cast<GroupEntry*>(room.data()); }
  GroupEntry* first() const { return count ? entries() : nullptr; }

  // Makes room for up to capacity entries.
  void Reserve(size_t capacity) { room = platform::TableMemory(capacity * sizeof(GroupEntry)); }

  // Appends a line's entry to the list of the file's order: its neighbours
  // are the entries beside it. Then the result is 0; else the field that
  // is not a number, and nothing is added.
  int Add(std::string_view line) {
    GroupEntry* entry = new (entries() + count) GroupEntry;
    if (int field = ReadGroupLine(line, entry)) return field;
    entry->first_ = count == 0;
    entry->last_ = true;
    if (count) entry[-1].last_ = false;
    ++count;
    return 0;
  }
};

namespace {

// Lines are read whole: a line cut at 255 characters could lose the last
// digits of its high number and hand out article numbers already in use.
// The name and the distribution are compared cut to their capacities and
// written back whole.
constexpr size_t kActiveLineCapacity = 65536;
// The shortest line that reads into an entry: ";;0;0;0" and its line end.
constexpr size_t kShortestLine = 8;

// The newsgroup table of the program; GroupList is its first entry.
GroupTable table;
// The version of the active file that the table was read from (or last
// written to).
platform::FileVersion table_version;

void ClearTable() {
  table = GroupTable();
  GroupList = nullptr;
}

// The first ";" in [p, end), or end. Names are short: a plain loop.
const char* FindSemicolon(const char* p, const char* end) {
  while (p != end && *p != ';') ++p;
  return p;
}

// Reads an article number at *p as ParseArticleNumber takes one (blanks,
// then at least one digit, at most 4294967295) and moves *p past its
// digits; false when there is none or it is too large.
bool TakeNumber(const char** p, const char* end, uint32_t* value) {
  const char* at = *p;
  while (at != end && *at == ' ') ++at;
  const char* digits = at;
  uint64_t number = 0;
  for (; at != end && *at >= '0' && *at <= '9'; ++at) {
    number = number * 10 + static_cast<uint64_t>(*at - '0');
    if (number > UINT32_MAX) return false;
  }
  if (at == digits) return false;
  *value = static_cast<uint32_t>(number);
  *p = at;
  return true;
}

// Reads the active file into *t, or shows the failure and returns false.
bool ReadTable(const std::string& path, GroupTable* t) {
  if (!FileExists(path)) {
    NewLine();
    ShowError("No " + path + " file found. ");
    return false;
  }
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return false;
  platform::TextReadAll(f, &t->text);
  bool ok = FdClose(f);
  std::string_view text = t->text.text();
  // Room for as many entries as the file can hold lines, so the entries
  // never move while the file is read; only the room used is touched.
  t->Reserve(text.size() / kShortestLine + 1);
  platform::TextLines lines(text);
  std::string_view line;
  int32_t line_number = 0;
  while (ok && lines.Next(&line)) {
    ++line_number;
    // A blank line (an empty line at the end, one left by an edit) names no
    // group: it is passed over, and the lines after it still count.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (int field = t->Add(line.substr(0, kActiveLineCapacity))) {
      static const char* const kMessages[] = {
          "Bad conversion of expire variable, Line ",
          "Bad conversion of low sequence variable, Line ",
          "Bad conversion of high sequence variable, Line ",
      };
      NewLine();
      ShowError(kMessages[field - 3] + IntToText(line_number));
      ok = false;
    }
  }
  return ok;
}

// Writes a number's digits at out; the end of them.
char* PutNumber(char* out, uint32_t value) { return std::to_chars(out, out + 10, value).ptr; }

// Writes one active-file line for a group at out, with its LF; the end of
// it. Room: the name and distribution and kLineRoom bytes more.
constexpr size_t kLineRoom = 3 * 10 + 4 + 1;
char* PutActiveLine(char* out, const GroupEntry& group) {
  std::string_view name = group.WholeName(), distribution = group.WholeDistribution();
  std::memcpy(out, name.data(), name.size());
  out += name.size();
  *out++ = ';';
  std::memcpy(out, distribution.data(), distribution.size());
  out += distribution.size();
  *out++ = ';';
  out = PutNumber(out, group.Expire);
  *out++ = ';';
  out = PutNumber(out, group.Low);
  *out++ = ';';
  out = PutNumber(out, group.High);
  *out++ = '\n';
  return out;
}

// Writes the active file for the table from first on. The lines are put
// into one buffer of a few pages, written out each time it fills: a buffer
// for the whole file would be megabytes of fresh memory to set up for each
// save, and the copy of the file is in the disk's cache anyway.
bool WriteTable(const GroupEntry* first) {
  constexpr size_t kChunk = 64 << 10;
  constexpr size_t kLongestLine = kActiveLineCapacity + kLineRoom;
  return ReplaceTextFile(ActivePath(), [first](platform::TextFile& f) {
    std::string buffer(kChunk + kLongestLine, '\0');
    char* start = buffer.data();
    char* out = start;
    for (const GroupEntry* g = first; g; g = g->Next()) {
      out = PutActiveLine(out, *g);
      if (static_cast<size_t>(out - start) >= kChunk) {
        platform::TextWrite(f, {start, static_cast<size_t>(out - start)});
        out = start;
      }
    }
    platform::TextWrite(f, {start, static_cast<size_t>(out - start)});
  });
}

}  // namespace

std::string ActivePath() { return ToDosPath(Cfg().LIBDIR + "|news|active"); }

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
  GroupList = table.first();
  return true;
}

void LoadActive() {
  if (!ReadActive()) platform::Halt(platform::kExitNotDone);
  ActiveChanged = false;
  platform::AddExitStep(SaveActive);
}

void StartNews() {
  EnsureNewsLog();
  LoadActive();
}

GroupEntry* FindGroup(std::string_view name) {
  std::string wanted = Cut(name, kGroupNameCapacity);
  for (GroupEntry* g = GroupList; g; g = g->Next())
    if (g->Name() == wanted) return g;
  return nullptr;
}

void ListGroupNames() {
  for (GroupEntry* g = GroupList; g; g = g->Next()) ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, std::string(g->Name()), kLineEnd);
}

bool IsModerated(const GroupEntry& group) { return group.Distribution() == "mod"; }

bool GroupFull(const GroupEntry& group) { return group.High == UINT32_MAX; }

void ShowGroupFull(const GroupEntry& group) {
  ShowError("No more article numbers in " + std::string(group.Name()) + ".");
}

void RaiseHigh(GroupEntry& group, uint32_t number) {
  if (number <= group.High) return;
  group.High = number;
  ActiveChanged = true;
}

int ReadGroupLine(std::string_view line, GroupEntry* entry) {
  const char* text = line.data();
  const char* end = text + line.size();
  // The name and the distribution end at the first two ";". A field that
  // is missing (too few ";") is empty, and the first number fails.
  const char* p = FindSemicolon(text, end);
  if (p == end) return 3;
  std::string_view name(text, static_cast<size_t>(p - text));
  const char* distribution_start = p + 1;
  p = FindSemicolon(distribution_start, end);
  if (p == end) return 3;
  std::string_view distribution(distribution_start, static_cast<size_t>(p - distribution_start));
  // The numbers, read in place: expire and low each end at a ";", high
  // at the end of the line.
  uint32_t numbers[3];
  ++p;
  for (int i = 0; i < 3; ++i) {
    if (!TakeNumber(&p, end, &numbers[i])) return i + 3;
    if (i < 2) {
      if (p == end || *p != ';') return i + 3;
      ++p;
    } else if (p != end) {
      return i + 3;
    }
  }
  size_t distribution_at = static_cast<size_t>(distribution_start - text);
  // A line that reads has its four ";" within the line capacity, so the
  // distribution starts within 65536 bytes of the name.
  entry->text_ = text;
  entry->distribution_at_ = static_cast<uint16_t>(distribution_at);
  // Both fields end before the line capacity, so their sizes fit.
  entry->name_size_ = static_cast<uint16_t>(name.size());
  entry->distribution_size_ = static_cast<uint16_t>(distribution.size());
  entry->Expire = numbers[0];
  entry->Low = numbers[1];
  entry->High = numbers[2];
  entry->Spare = 0;
  entry->first_ = entry->last_ = true;
  return 0;
}

bool WriteActive() {
  std::string path = ActivePath();
  // Other programs may have raised groups (or the site changed the file)
  // since this one read it. Under the lock the file is read again and each
  // of its groups keeps the higher of its own high number and this
  // program's, so no run ever rolls back another's article numbers.
  platform::FileLock lock;
  // Without the lock another run's numbers could be rolled back: nothing
  // is written.
  if (!FdReport(static_cast<int16_t>(platform::LockExclusive(path, &lock)), platform::LockPathFor(path), kOpening))
    return false;
  GroupTable current;
  bool written;
  platform::FileVersion now;
  // Whether the file is written from the table (rather than merged).
  bool from_table = platform::GetFileVersion(path, &now) == 0 && now == table_version;
  if (from_table) {
    // Nobody has written the file since this program read it.
    written = WriteTable(GroupList);
  } else if (FileExists(path) && ReadTable(path, &current)) {
    // The low number only rises too (expiry raises it): the higher of both.
    std::unordered_map<std::string_view, const GroupEntry*> mine;
    mine.reserve(table.count);
    for (const GroupEntry* g = GroupList; g; g = g->Next()) mine.emplace(g->Name(), g);
    for (GroupEntry* g = current.first(); g; g = g->Next()) {
      auto found = mine.find(g->Name());
      if (found == mine.end()) continue;
      if (found->second->High > g->High) g->High = found->second->High;
      if (found->second->Low > g->Low) g->Low = found->second->Low;
    }
    written = WriteTable(current.first());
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
  if (!WriteActive()) platform::Halt(1);
}

}  // namespace news
