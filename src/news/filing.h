// Filing: an article file stored in the news tree, in every group its
// Newsgroups line names. Any program that stores articles (the poster, a
// program receiving batches from the neighbours) files through it and
// decides itself what to show and whom to queue the stored copies to.
//
// Each copy goes into the group's folder under the group's next article
// number. A number whose file exists already (the active file lags behind
// the spool, or another program is filing at the same time) is passed over:
// a stored article is never written over. A copy is written complete under
// a temporary name in the group's folder (".filing.XXXXXX") and only then
// given its number, so no number ever holds part of an article. Each copy
// raises its group's high number (RaiseHigh); the active file is written
// back by the news unit's exit step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "news/active.h"

namespace news {

// One line of an article's header block: the name before its first ":"
// as written, and the value after it with the blanks at both ends removed
// and the folded lines that go on with it (lines starting with a blank or a
// tab) appended, each without its blanks at both ends.
struct HeaderField {
  std::string name;
  std::string value;
};

// An article's header block: every header line up to the first empty line,
// in the order of the file. A line that is neither a header line (no ":")
// nor a folded one is passed over.
struct ArticleHeaders {
  bool read = false;  // false: the file could not be read (the diagnostic line was shown)
  std::vector<HeaderField> fields;

  // The values of the lines of that name (any letter case), in file order.
  std::vector<std::string_view> Values(std::string_view name) const;
};

// Reads the header block of the article file at path; its lines are read
// whole, however long.
ArticleHeaders ReadArticleHeaders(std::string_view path);

// Why a group of the Newsgroups line got no copy, or that it got one.
enum class GroupOutcome {
  kStored,
  kUnknown,       // not in the active file
  kModerated,     // takes no article except through its moderator
  kThroughLink,   // its folder is reached through a symbolic link inside the news tree
  kFull,          // no article number is left in it
  kNotWritten,    // the copy could not be written (shown); only with FilingOptions::keep_going
};

// What became of one group of the Newsgroups line.
struct GroupFiling {
  std::string name;              // as the Newsgroups line writes it
  GroupOutcome outcome = GroupOutcome::kUnknown;
  GroupEntry* group = nullptr;   // the group's entry; nullptr when unknown
  uint32_t number = 0;           // kStored: the number the copy was given
  std::string path;              // kStored: the stored copy; kThroughLink: the group's folder
};

// Why an article was filed in no group at all, before any was tried.
enum class FilingRefusal {
  kNone,
  kNoArticle,           // the article file does not exist
  kUnreadable,          // the article file could not be read (shown)
  kTwoNewsgroupsLines,  // the header block has more than one Newsgroups line
  kNoNewsgroups,        // the Newsgroups line is missing or empty
  kActiveLocked,        // the active file's lock could not be taken (shown)
};

struct FilingResult {
  FilingRefusal refused = FilingRefusal::kNone;
  std::vector<GroupFiling> groups;  // in the order of the Newsgroups line

  // The last group a copy was stored in, or nullptr when none was.
  const GroupFiling* LastStored() const;
  // True when part of the filing was not done: the article refused whole,
  // or a group passed over.
  bool Incomplete() const;
};

struct FilingOptions {
  // A file whose lines end every copy after a "---" line; empty (or a
  // file that does not exist or cannot be read): no such ending.
  std::string signature_path;
  // Non-empty: every copy carries the line "Xref: <xref_site> group:number
  // ..." naming all the copies stored, in the order of the Newsgroups line
  // (an Xref line the article brings is left out). Used for articles from
  // the neighbours, so that a reader or expiry finds the other copies.
  std::string xref_site;
  // Files into moderated groups too: the article was approved by the
  // group's moderator (it comes from a neighbour with an Approved line).
  bool moderated_allowed = false;
  // Non-empty: the article is filed into these groups instead of those of
  // its Newsgroups line, which it keeps as it is (an article from a
  // neighbour that names no group of the site goes into "junk"; names
  // written with blanks after the commas are filed without them).
  std::vector<std::string> groups;
  // A copy that cannot be written is reported and its group given the
  // outcome kNotWritten, and the other groups still get theirs, instead of
  // ending the program with exit code 1.
  bool keep_going = false;
};

// Called for each group of the Newsgroups line as soon as its outcome is
// decided (a stored copy is in place and its group raised), in the order of
// the line: the caller shows the outcome or queues the copy then.
using GroupStep = std::function<void(const GroupFiling&)>;

// Files the article at path. The Newsgroups value (the whole header line,
// with the lines folded into it) is split at every "," and each name is
// used exactly as written (a blank after a comma is part of the next
// name); groups that are unknown, moderated, reached through a link or
// full are passed over and the others still filed. Header lines of the
// header block that the header table lists and that have no value are
// left out of the copies. Nothing is filed when the active file's lock
// cannot be taken: the new high numbers could not be saved.
//
// The active file's lock is held while the article is filed: the numbers
// of all its copies are chosen first (the lowest free number above each
// group's high number), so that every copy can name them all, and no
// other program of the site gives out the same numbers meanwhile.
//
// A copy that cannot be created, written or given its name, or an article
// file that cannot be read while it is copied, is reported and ends the
// program with exit code 1 (with keep_going: its group's outcome is
// kNotWritten): the copy that failed is removed and its group not raised;
// copies filed before it stay filed and are saved at exit.
FilingResult FileArticle(std::string_view path, const FilingOptions& options, const GroupStep& each_group);

// FileArticle for an article held in memory (one taken from a batch): its
// lines end as a file's lines read (CR LF, a lone CR or a lone LF) and are
// stored ending in LF. It is never refused as kNoArticle or kUnreadable.
FilingResult FileArticleText(std::string_view text, const FilingOptions& options, const GroupStep& each_group);

}  // namespace news
