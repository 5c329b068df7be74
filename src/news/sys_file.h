// Queueing a stored article to the neighbouring systems.
//
// The sys file (LIBDIR|news|sys) says which newsgroups each neighbour takes:
//
//   # comment
//   ferret:comp,misc.test        system name ":" group list
//     rec.all                    a further list for the system before
//
// A group list is patterns separated by ","; a pattern is a dotted name
// whose parts are compared with the group name's parts without regard to
// case. The part "all" matches any part, and a pattern with fewer parts
// than the name matches all deeper names. There is no negation. Every
// matching line appends the stored article's path as one line to the
// neighbour's batch file (SPOOL|batch|system), under the lock of that
// file (platform/file_lock.h), which the batch sender takes as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace news {

// Parts of a name or pattern that take part in matching; further parts are
// not compared.
constexpr int kNameParts = 10;

std::string SysFilePath();
// The batch file of a neighbour.
std::string BatchPath(std::string_view system);

// True when an article of the group is to go to the system whose sys-file
// line carries this group list. Never to the system the article came from
// (origin), whatever the letter case.
bool GroupMatches(std::string_view group, std::string_view group_list, std::string_view system,
                  std::string_view origin);

// One line of the sys file.
struct SysLine {
  enum Kind { kComment, kEntry, kContinuation } kind = kComment;
  std::string system;      // for an entry: the text before the first ":", whole
  std::string group_list;  // blanks removed at both ends, whole
};
SysLine ParseSysLine(std::string_view line);

// The article path as a batch line names it: when SERVERALIAS is a letter
// and the path begins with a drive letter and ":", that drive letter is
// replaced by the alias (in lower case) unless it is the same letter. A path
// without a drive letter (a Linux path) stays as it is.
std::string WithServerAlias(std::string_view article_path);

// One stored copy of an article: its group and its path.
struct StoredCopy {
  std::string_view group;
  std::string_view path;
};

// Queues a stored article, once, to every neighbour that the sys file
// selects for one or more of the groups it was stored in (a cross-posted
// article goes to a neighbour once, however many of its groups the
// neighbour takes): the neighbour's batch file gets the path of the first
// copy (in the order given) in a group the neighbour takes. Never to the
// neighbours named in not_to (the system it came from, the systems its
// Path line names; any letter case). Without a sys file it says that the
// article stays local. A sys file that cannot be opened or closed is
// reported and ends the program with exit code 1. A batch file that takes
// no line (its lock not taken, not a regular file, a full disk) is
// reported and makes the result false; the other neighbours still get
// theirs. Every program that stores articles queues them through it.
bool QueueArticle(const std::vector<StoredCopy>& copies, const std::vector<std::string_view>& not_to);

}  // namespace news
