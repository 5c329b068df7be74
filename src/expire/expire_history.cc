// The history's share of a run: the entries older than the longest expiry
// plus the margin go.
#include "expire/expire.h"

#include <algorithm>

#include "common/console.h"
#include "news/active.h"
#include "news/history.h"
#include "platform/dos_error.h"
#include "platform/files.h"

namespace expire {

using common::ColorWrite;
using common::DiagnosticLine;
using common::kAtCursor;
using common::kBlack;
using common::kKeepColour;
using common::kLightRed;
using common::kLineEnd;
using common::kNothing;
using common::kWhite;
using news::GroupEntry;
using news::GroupList;
using news::History;
using news::HistoryPath;

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

void Say(const std::string& text) { ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, text, kLineEnd); }

void ShowError(const std::string& text) {
  DiagnosticLine diagnostic;
  ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "Error: ", kNothing);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, text, kLineEnd);
}

uint32_t LongestExpiry() {
  uint32_t longest = 0;
  for (const GroupEntry* g = GroupList; g; g = g->Next()) longest = std::max(longest, g->Expire);
  return longest;
}

std::string Entries(long count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

}  // namespace

int64_t HistoryCutoff(const ExpireOptions& options, int64_t now) {
  return now - (static_cast<int64_t>(LongestExpiry()) + options.history_margin_days) * kSecondsPerDay;
}

void PruneHistory(const ExpireOptions& options, int64_t now) {
  const std::string path = HistoryPath();
  const int64_t cutoff = HistoryCutoff(options, now);
  const std::string age =
      "older than " + std::to_string(static_cast<int64_t>(LongestExpiry()) + options.history_margin_days) + " days";
  // A site that has taken no article from a neighbour has no history; none
  // is made here.
  platform::FileInfo info;
  int code = platform::GetFileInfo(path, &info);
  if (code == platform::kFileNotFound || code == platform::kPathNotFound) {
    Say("history: none");
    return;
  }
  History history;
  std::string error;
  if (!history.Open(platform::ExistingHostPath(path), &error)) {
    ShowError("Cannot open the history " + path + ": " + error);
    return;
  }
  long count = 0;
  // A dry run only counts: its transaction is given up when the history
  // object goes, so nothing of it stays.
  long removed = history.RemoveWhere(
      [&](std::string_view, int64_t arrived) {
        if (arrived >= cutoff) return false;
        ++count;
        return !options.dry_run;
      },
      &error);
  if (removed < 0) {
    ShowError("Cannot trim the history " + path + ": " + error);
    return;
  }
  if (options.dry_run) {
    Say("would remove " + Entries(count) + " of the history, " + age);
    return;
  }
  if (!history.Commit(&error)) {
    ShowError("Cannot write the history " + path + ": " + error);
    return;
  }
  Say("history: " + Entries(removed) + " removed, " + age);
}

}  // namespace expire
