#include "news/active.h"

#include <deque>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/article_number.h"
#include "news/news_log.h"
#include "news/replace_file.h"
#include "platform/exit_chain.h"
#include "platform/text_file.h"

GroupEntry* GroupList = nullptr;
bool ActiveChanged = false;

namespace {

// Lines are read whole: a line cut at 255 characters could lose the last
// digits of its high number and hand out article numbers already in use.
// The name and the distribution are still cut to their capacities.
constexpr size_t kActiveLineCapacity = 65536;

// The entries live here until the program ends; a deque keeps their
// addresses fixed while the file is read.
std::deque<GroupEntry> groups;
GroupEntry* last_group = nullptr;

void ClearTable() {
  groups.clear();
  GroupList = last_group = nullptr;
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
bool AddGroupLine(std::string_view line, int32_t line_number) {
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
  entry.Prev = last_group;
  GroupEntry* added = &groups.emplace_back(std::move(entry));
  if (last_group)
    last_group->Next = added;
  else
    GroupList = added;
  last_group = added;
  return true;
}

}  // namespace

std::string ActivePath() { return ToDosPath(config::LIBDIR + "|news|active"); }

bool ReadActive() {
  ClearTable();
  ActiveChanged = false;
  std::string path = ActivePath();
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
    ok = AddGroupLine(line, line_number);
  }
  if (!FdClose(f)) ok = false;
  if (!ok) ClearTable();
  return ok;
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
  return ReplaceTextFile(ActivePath(), [](platform::TextFile& f) {
    for (const GroupEntry* g = GroupList; g; g = g->Next) platform::TextWriteLine(f, ActiveLine(*g));
  });
}

void SaveActive() {
  if (!ActiveChanged) return;
  if (!WriteActive()) platform::Halt(0);
}
