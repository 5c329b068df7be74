// drello-expire: forgets old articles. For each group of the active file
// with an expiry it removes the article files older than that many days
// (by the file's modification time), and with each the other copies its
// Xref line names when they are the same article; it raises the group's low
// number to the lowest article still there; and it drops the history
// entries older than the longest expiry plus a margin.
//
// An expiry of 0 days means the group's articles are never removed for
// their age (a copy of an article removed from another group still goes).
//
// Articles being filed are never touched: the files are removed with the
// active file's lock held (the lock every filing holds), taken per group
// and let go at once, and a filing's temporary copy (".filing.XXXXXX") is
// left alone unless it is older than a day, when the filing that wrote it
// was ended before it finished; such a copy is removed and reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace expire {

// How long the history remembers an article beyond the longest expiry of
// the active file, unless -m says otherwise: a week, so that an article
// that comes again after its copies here are gone (a neighbour's batch sent
// late, a feed passed on twice) is still known and refused.
constexpr uint32_t kDefaultHistoryMarginDays = 7;

// A ".filing." temporary younger than this may belong to a filing under
// way; one older than this was left by a filing that did not finish.
constexpr int64_t kStaleFilingSeconds = 24 * 60 * 60;

struct ExpireOptions {
  bool dry_run = false;  // -n: list what would go, change nothing
  uint32_t history_margin_days = kDefaultHistoryMarginDays;
};

// The command line (after the program's name): -n, -m days (or -mdays).
// False with the reason in *problem for anything else.
bool ParseExpireArguments(const std::vector<std::string>& args, ExpireOptions* options, std::string* problem);

// What an article's header block says about its identity: its Message-ID
// (empty when it has none) and the copies its Xref line names, as group
// and number ("Xref: site group:number ..."; the site and any word that is
// not group:number with a number above 0 are passed over).
struct ArticleIds {
  std::string message_id;
  std::vector<std::pair<std::string, uint32_t>> copies;
};

// Reads them from the start of an article (header lines up to the first
// empty line, names in any letter case, folded lines joined).
ArticleIds ReadArticleIds(std::string_view text);

// Whether a file name is an article number as the filing gives them:
// decimal digits without a leading zero, 1 to 4294967295.
bool ArticleNumberName(std::string_view name, uint32_t* number);

// The articles of every group of the loaded active file: removes (or with
// dry_run lists) what has expired at the time now (seconds since 1970),
// raises the low numbers (not with dry_run) and writes one summary line per
// group an article was removed from. A folder that cannot be read or a
// file that cannot be removed is reported and the run goes on with the
// rest; the program's status is then not 0.
void ExpireArticles(const ExpireOptions& options, int64_t now);

// The history entries to drop: those that arrived more than the longest
// expiry of the active file plus the margin before now.
int64_t HistoryCutoff(const ExpireOptions& options, int64_t now);

// Drops (or with dry_run counts) the history entries older than the
// cutoff and writes the count. A site without a history file has nothing
// to drop (none is made).
void PruneHistory(const ExpireOptions& options, int64_t now);

}  // namespace expire
