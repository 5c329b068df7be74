#include "rnews/receive.h"

#include <cstdio>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "news/active.h"
#include "news/filing.h"
#include "news/news_log.h"
#include "news/sys_file.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/text_file.h"
#include "rnews/incoming_article.h"
#include "rnews/lzw.h"
#include "rnews/unpack.h"

namespace rnews {

using common::Cfg;
using common::FdAssign;
using common::FdClose;
using common::FdReport;
using common::PathSeparator;
using common::ShowError;
using common::ToDosPath;
using common::kRewriting;
using news::FileArticleText;
using news::FilingOptions;
using news::FilingRefusal;
using news::FilingResult;
using news::FindGroup;
using news::GroupFiling;
using news::GroupOutcome;
using news::NewsLogPath;
using news::QueueArticle;

namespace {

constexpr const char* kProgram = "drello-rnews";

// The receiver whose history the exit step commits.
Receiver* open_receiver = nullptr;

// "2026-12-17 08:54:50", local time.
std::string LogDate() {
  platform::DosMoment now = platform::GetMoment();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.date.year, now.date.month, now.date.day,
                now.time.hour, now.time.minute, now.time.second);
  return text;
}

// Writes bytes as a new file whose name starts with prefix (see
// TextCreateUnique); its name, or "" after the diagnostic line. With
// durable, the bytes are on the disk before it returns.
std::string WriteNewFile(std::string_view prefix, std::string_view bytes, bool durable) {
  platform::TextFile f;
  FdAssign(f, prefix);
  if (!FdReport(static_cast<int16_t>(platform::TextCreateUnique(f)), f.name + ".XXXXXX", kRewriting)) return {};
  platform::TextWrite(f, bytes);
  int code = durable ? platform::TextFlush(f) : 0;
  bool closed = FdClose(f);
  if (code != 0 || !closed) {
    if (code != 0) FdReport(static_cast<int16_t>(code), f.name, kRewriting);
    platform::DeleteFile(f.name);
    return {};
  }
  return f.name;
}

// The group names of a Newsgroups value: split at every ",", each without
// the blanks around it (a poster may write "a, b"); empty names left out.
std::vector<std::string_view> GroupNames(std::string_view newsgroups) {
  std::vector<std::string_view> names;
  size_t at = 0;
  while (at <= newsgroups.size()) {
    size_t comma = newsgroups.find(',', at);
    if (comma == std::string_view::npos) comma = newsgroups.size();
    std::string_view name = newsgroups.substr(at, comma - at);
    size_t first = name.find_first_not_of(" \t");
    if (first != std::string_view::npos) names.push_back(name.substr(first, name.find_last_not_of(" \t") - first + 1));
    at = comma + 1;
  }
  return names;
}

// Whether the active file carries the group named exactly so.
bool Carried(std::string_view name) {
  const news::GroupEntry* group = FindGroup(name);
  return group && group->Name() == name;
}

// Why a group carried here got no copy, for an error line; "" when that is
// no fault of the site (a moderated group without approval, a group named
// twice).
std::string GroupFault(const GroupFiling& group) {
  switch (group.outcome) {
    case GroupOutcome::kFull:
      return "group " + group.name + " takes no more articles";
    case GroupOutcome::kThroughLink:
      return "the folder of group " + group.name + " is reached through a symbolic link (" + group.path + ")";
    case GroupOutcome::kNotWritten:
      return "the copy for group " + group.name + " could not be written";
    default:
      return {};
  }
}

}  // namespace

std::string BadFolder() { return ToDosPath(Cfg().SPOOL + "|news|bad"); }

void NewsLogLine(std::string_view text) {
  std::string line = LogDate() + " " + kProgram + ": " + std::string(text);
  int code = platform::AppendWholeLine(NewsLogPath(), line);
  if (code != 0) FdReport(static_cast<int16_t>(code), NewsLogPath(), common::kAppending);
}

bool KeepBad(std::string_view bytes, std::string_view reason) {
  std::string folder = BadFolder();
  platform::FileInfo info;
  if (platform::GetFileInfo(folder, &info) != 0) platform::MakeDirectory(folder);
  std::string kept = WriteNewFile(folder + PathSeparator + "rnews", bytes, true);
  if (kept.empty()) {
    ShowError(std::string(reason) + ": could not be kept in " + folder);
    return false;
  }
  std::string line = std::string(reason) + ": kept in " + kept;
  NewsLogLine(line);
  ShowError(line);
  return true;
}

Receiver::Receiver() : origin_(platform::GetEnv("UU_MACHINE")) {}

Receiver::~Receiver() {
  if (open_receiver == this) open_receiver = nullptr;
}

bool Receiver::Open() {
  std::string error;
  if (!history_.Open(news::HistoryPath(), &error)) {
    ShowError("the history " + news::HistoryPath() + " could not be opened: " + error);
    return false;
  }
  open_ = true;
  if (!open_receiver) {
    open_receiver = this;
    platform::AddExitStep(CommitAtExit);
  }
  open_receiver = this;
  return true;
}

void Receiver::CommitAtExit() {
  if (open_receiver) open_receiver->Finish();
}

bool Receiver::Finish() {
  if (!open_) return true;
  std::string error;
  since_commit_ = 0;
  if (history_.Commit(&error)) return true;
  ShowError("the history " + news::HistoryPath() + " could not be written: " + error);
  return false;
}

void Receiver::Take(std::string_view input, std::string_view name) { TakeData(input, input, std::string(name), 0); }

void Receiver::TakeData(std::string_view data, std::string_view whole, const std::string& name, int depth) {
  BatchReader reader(data);
  BatchItem item;
  while (reader.Next(&item)) {
    // A signal that came while an article was filed ends the program here,
    // between two articles.
    platform::CheckBreak();
    switch (item.kind) {
      case ItemKind::kArticle: {
        std::string where = name;
        if (item.framed.size() != item.text.size()) where += ", article at byte " + std::to_string(item.offset);
        TakeArticle(item, where);
        break;
      }
      case ItemKind::kBad:
        ++counts_.kept;
        KeepBad(item.text, name + ": " + item.reason);
        break;
      case ItemKind::kCompressed: {
        // Data that does not decompress keeps the whole input: nothing of
        // it has been taken.
        std::string plain, error;
        bool ok = false;
        if (depth >= kMostPackings)
          error = "compressed more than " + std::to_string(kMostPackings) + " times over";
        else if (item.packing == Packing::kCompress)
          ok = DecompressLzw(item.text, &plain, &error);
        else
          ok = Gunzip(item.text, &plain, &error);
        if (!ok) {
          ++counts_.kept;
          KeepBad(whole, name + ": " + error);
          break;
        }
        TakeData(plain, whole, name + " (decompressed)", depth + 1);
        break;
      }
    }
  }
}

void Receiver::TakeArticle(const BatchItem& item, const std::string& where) {
  IncomingArticle article;
  std::string reason;
  if (!CheckArticle(item.text, &article, &reason)) {
    ++counts_.kept;
    KeepBad(item.framed, where + ": " + reason);
    return;
  }
  const std::string& id = article.message_id;
  if (history_.Contains(id)) {
    ++counts_.duplicates;
    NewsLogLine(id + " is a duplicate (" + where + "): dropped");
    return;
  }
  // From here on the article is filed whole: a signal takes effect once it
  // is stored, queued and remembered.
  platform::HoldBreaks();
  bool known = false;
  for (std::string_view group : GroupNames(article.newsgroups)) known = known || Carried(group);
  FilingOptions options;
  options.xref_site = Cfg().LOGNAME;
  options.moderated_allowed = article.approved;
  options.keep_going = true;
  // The names as the line gives them, without the blanks a poster may put
  // after the commas; the line itself stays as it was written.
  for (std::string_view group : GroupNames(article.newsgroups)) options.groups.emplace_back(group);
  // None carried here: into the junk group when the site has one (and then
  // passed on to nobody), else refused.
  bool junk = !known && FindGroup("junk") != nullptr;
  if (junk) options.groups = {"junk"};
  if (!known && !junk) {
    // Not wanted here, which is no fault of the input: remembered, so that
    // it is not looked at again, and not kept.
    ++counts_.refused;
    NewsLogLine(id + ": no group of \"" + article.newsgroups + "\" is carried here: refused");
    Remember(id);
    platform::ReleaseBreaks();
    return;
  }
  const std::string text = WithSiteInPath(item.text, article, Cfg().LOGNAME);
  std::vector<std::string> stored, paths;  // the groups a copy went to (each once) and the copies
  std::vector<std::string> faults;
  FilingResult result = FileArticleText(text, options, [&](const GroupFiling& group) {
    std::string fault = GroupFault(group);
    if (!fault.empty()) faults.push_back(fault);
    if (group.outcome != GroupOutcome::kStored) return;
    std::string name(group.group->Name());
    for (const std::string& done : stored)
      if (done == name) return;
    stored.push_back(name);
    paths.push_back(group.path);
  });
  for (const std::string& fault : faults) ShowError(id + ": " + fault);
  if (stored.empty()) {
    if (result.refused != FilingRefusal::kNone || !faults.empty()) {
      // Not filed for a fault of the site (the active file locked, a disk
      // that is full): kept to be given again.
      ++counts_.kept;
      KeepBad(item.framed, where + ": " + id + " could not be filed");
    } else {
      // Its groups carried here are moderated and it is not approved.
      ++counts_.refused;
      NewsLogLine(id + ": not approved for the moderated groups of \"" + article.newsgroups + "\": refused");
      Remember(id);
    }
    platform::ReleaseBreaks();
    return;
  }
  ++counts_.filed;
  if (junk) {
    NewsLogLine(id + ": no group of \"" + article.newsgroups + "\" is carried here: filed in junk");
    Remember(id);
    platform::ReleaseBreaks();
    return;
  }

  std::vector<news::StoredCopy> copies;
  for (size_t i = 0; i < stored.size(); ++i) copies.push_back({stored[i], paths[i]});
  std::vector<std::string_view> not_to = PathNames(article.path);
  not_to.push_back(Cfg().LOGNAME);
  if (!origin_.empty()) not_to.push_back(origin_);
  // A batch file that took no line was reported.
  if (!QueueArticle(copies, not_to)) platform::MarkNotDone();
  Remember(id);
  platform::ReleaseBreaks();
}

void Receiver::Remember(const std::string& message_id) {
  std::string error;
  if (!history_.Remember(message_id, platform::EpochSeconds(), &error))
    ShowError("the history could not take " + message_id + ": " + error);
  if (++since_commit_ >= kCommitEvery) Finish();
}

}  // namespace rnews
