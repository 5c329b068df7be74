#include "artsend/file_article.h"

#include "artsend/moderation.h"
#include "common/config.h"
#include "common/console.h"
#include "common/text.h"
#include "news/active.h"
#include "news/article_number.h"
#include "news/sys_file.h"
#include "platform/exit_chain.h"

namespace artsend {

using common::Cfg;
using common::ColorWrite;
using common::Cut;
using common::ShowError;
using common::kAtCursor;
using common::kBlack;
using common::kLightRed;
using common::kLineEnd;
using news::ArticleNumberText;
using news::FileArticle;
using news::FilingOptions;
using news::FilingRefusal;
using news::GroupFiling;
using news::GroupOutcome;
using news::QueueArticle;
using news::ShowGroupFull;
using news::StoredCopy;

namespace {

constexpr size_t kStatusCapacity = 80;

// What the poster sees of one group of the Newsgroups line, in the line's
// order.
void ShowGroupFiling(const GroupFiling& filing) {
  switch (filing.outcome) {
    case GroupOutcome::kStored:
    case GroupOutcome::kNotWritten:  // shown by the filing itself
      break;
    case GroupOutcome::kUnknown:
      ShowError("Invalid Group: " + filing.name);
      break;
    case GroupOutcome::kModerated:
      ShowModerationNotice();
      break;
    case GroupOutcome::kFull:
      ShowGroupFull(*filing.group);
      break;
    case GroupOutcome::kThroughLink:
      // The whole path, as the file diagnostics show one.
      ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack,
                 "Error: Not filed in " + std::string(filing.group->Name()) + ": " + filing.path +
                     " is reached through a symbolic link",
                 kLineEnd);
      break;
  }
}

}  // namespace

Posting PostArticle(std::string_view temp_path, std::string_view origin, EntryMode mode) {
  Posting posting;
  FilingOptions options;
  if (origin == Cfg().LOGNAME && ArticleSignature(mode, /*no_signature=*/false) == SignatureSource::kFiling)
    options.signature_path = SignaturePath();
  // A copy that cannot be written is shown and the other groups are still
  // filed; the run ends once the copies that were stored are queued.
  options.keep_going = true;
  posting.filing = FileArticle(temp_path, options, ShowGroupFiling);
  // Queued once to each neighbour that takes one of the groups it was
  // stored in: a cross-post is sent once.
  std::vector<StoredCopy> stored;
  bool not_written = false;
  for (const GroupFiling& filing : posting.filing.groups) {
    if (filing.outcome == GroupOutcome::kStored) stored.push_back({filing.group->Name(), filing.path});
    not_written = not_written || filing.outcome == GroupOutcome::kNotWritten;
  }
  if (!stored.empty() && !QueueArticle(stored, {origin})) posting.queued = false;
  if (not_written) platform::Halt(1);
  if (posting.filing.refused == FilingRefusal::kTwoNewsgroupsLines)
    ShowError("More than one Newsgroups line: article not filed.");
  return posting;
}

std::string PostingStatus(const Posting& posting, std::string_view temp_path) {
  switch (posting.filing.refused) {
    case FilingRefusal::kNoArticle:
      return Cut("No TempFile Found: " + std::string(temp_path), kStatusCapacity);
    case FilingRefusal::kNoNewsgroups:
      return "No Newsgroups";
    case FilingRefusal::kNone:
      break;
    default:
      return "";
  }
  const GroupFiling* last = posting.filing.LastStored();
  if (!last) return "";
  return Cut("Posted: " + std::string(last->group->Name()) + " #" + ArticleNumberText(last->number), kStatusCapacity);
}

}  // namespace artsend
