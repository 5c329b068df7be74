// The newsgroup table: the active file read into a list of groups.
//
// The active file (LIBDIR|news|active) has one line per group carried here:
// name;distribution;expire;low;high. The news unit reads it at start-up and
// keeps the file's order; artsend raises a group's high number for every
// article it files, sets ActiveChanged, and the unit's exit step writes the
// whole file back at program end.
//
// The table is compact, so that a site with 100,000 groups loads in about
// the time it takes to read the file: the file's text is kept in one block,
// an entry refers to its name and distribution there, and the entries lie
// in file order in one array, so that an entry's neighbours in the list are
// the entries beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace news {

class GroupEntry {
 public:
  uint32_t Expire = 0;  // days an article is kept (drello-expire); 0: for ever
  uint32_t Low = 0;     // lowest article number present
  uint32_t High = 0;    // highest article number given out; 0: none yet
  int32_t Spare = 0;    // not stored in the file

  // At most 60 characters, compared exactly.
  std::string_view Name() const { return WholeName().substr(0, kNameCapacity); }
  // At most 20; "mod" marks a moderated group.
  std::string_view Distribution() const { return WholeDistribution().substr(0, kDistCapacity); }
  // The fields as the active file holds them, however long: what the file
  // is written back with, so that saving it never cuts a line.
  std::string_view WholeName() const { return {text_, name_size_}; }
  std::string_view WholeDistribution() const { return {text_ + distribution_at_, distribution_size_}; }
  // The entries of the lines before and after this one in the table, or
  // nullptr at the table's ends (and for an entry on its own).
  GroupEntry* Prev() { return first_ ? nullptr : this - 1; }
  GroupEntry* Next() { return last_ ? nullptr : this + 1; }
  const GroupEntry* Prev() const { return first_ ? nullptr : this - 1; }
  const GroupEntry* Next() const { return last_ ? nullptr : this + 1; }

 private:
  friend int ReadGroupLine(std::string_view line, GroupEntry* entry);
  friend struct GroupTable;

  static constexpr size_t kNameCapacity = 60, kDistCapacity = 20;

  const char* text_ = nullptr;     // the line's text: the name comes first
  uint16_t distribution_at_ = 0;   // where the distribution starts in it
  uint16_t name_size_ = 0;         // whole, like the distribution's
  uint16_t distribution_size_ = 0;
  bool first_ = true;  // no entry before this one
  bool last_ = true;   // no entry after this one
};


// The first group of the file, or nullptr for an empty table.
extern GroupEntry* GroupList;

// Set by whoever changes a group's numbers; the exit step then rewrites the
// active file.
extern bool ActiveChanged;

// The active file's path.
std::string ActivePath();

// The news unit's start-up step: makes sure the news log exists, then loads
// the active file (LoadActive).
void StartNews();

// Loads the active file into the table and links SaveActive into the exit
// chain. A missing or unreadable file or a bad number field is reported and
// ends the program with exit code 1.
void LoadActive();

// LoadActive without the ending: reads the active file into the table,
// or shows the failure and leaves the table empty and returns false.
bool ReadActive();

// The group named exactly name (cut to 60 characters), or nullptr.
GroupEntry* FindGroup(std::string_view name);

// Lists every group name in yellow, one per line, in the file's order.
void ListGroupNames();

// Whether the group is moderated: its distribution is exactly "mod".
bool IsModerated(const GroupEntry& group);

// Whether the group has no article number left above its high number
// (4294967295): it takes no more articles.
bool GroupFull(const GroupEntry& group);

// The error line for a group that takes no more articles.
void ShowGroupFull(const GroupEntry& group);

// The one way a group's high number rises: an article was given number in
// the group. High becomes number when that is above it, and ActiveChanged
// is set so the exit step saves the active file.
void RaiseHigh(GroupEntry& group, uint32_t number);

// The exit step: writes the active file back when ActiveChanged is set.
void SaveActive();

// Writes the table to the active file (through a temporary file); false
// after the diagnostic line when that failed and the old file stayed. The
// file is read again under its lock (active.lock) and written with the
// groups it holds now, each with the higher of its high (and low) number there and
// in the table, so that programs saving at the same time lose nothing. A
// file that is gone or cannot be read is written from the table alone.
bool WriteActive();

// Reads one line of the active file (without its line end) into *entry,
// which from then on refers to the line's text: it must outlive the entry.
// The result is 0, or the field (3 expire, 4 low, 5 high) that is not a
// number; then *entry is unchanged. The entry stands on its own (no Prev or
// Next) until the table takes it.
int ReadGroupLine(std::string_view line, GroupEntry* entry);

}  // namespace news
