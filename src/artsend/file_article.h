// Send: the finished article filed into the news tree (news/filing.h) and
// every stored copy queued to the neighbours (news/sys_file.h), with the
// lines the poster sees on the way.
#pragma once

#include <string>
#include <string_view>

#include "artsend/signature.h"
#include "news/filing.h"

namespace artsend {

struct Posting {
  news::FilingResult filing;
  bool queued = true;  // every neighbour selected for a stored copy took its line

  // Whether the article was stored in a group (the temporary file may go).
  bool Stored() const { return filing.LastStored() != nullptr; }
  // Whether the whole posting was done: stored, no group passed over, no
  // neighbour left without its line.
  bool Complete() const { return Stored() && !filing.Incomplete() && queued; }
};

// Files the article at temp_path and queues each stored copy. While it
// files, each group passed over gets its line as the group comes: "Invalid
// Group: " name for a name the active file does not hold, the site's
// notice for a moderated group, "No more article numbers in " group "." for
// a full one, and for a group folder reached through a symbolic link
// inside the news tree "Not filed in " group ": " folder " is reached
// through a symbolic link". An article with more than one Newsgroups line
// gets "More than one Newsgroups line: article not filed." When the
// article was written here (origin is the LOGNAME value) and its signature
// is the one filing adds (ArticleSignature), every copy ends with a "---"
// line and the signature file.
Posting PostArticle(std::string_view temp_path, std::string_view origin, EntryMode mode);

// The status line Send ends with: "Posted: " group " #" number for the last
// group stored, "No Newsgroups" when the article names none, "No TempFile
// Found: " path when its file is gone, otherwise empty; at most 80
// characters.
std::string PostingStatus(const Posting& posting, std::string_view temp_path);

}  // namespace artsend
