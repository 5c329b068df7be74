// Local filing: the finished article goes into the news tree.
//
// FileArticle reads the temporary article file's Newsgroups line and stores
// one complete copy of the article in the folder of every group it names,
// under that group's next article number. A number whose file exists
// already (the active file lags behind the spool, or another posting took
// it) is passed over: a stored article is never written over. Each copy
// raises its group's high number in the newsgroup table and is queued to
// the neighbours (QueueArticle); the active file is written back by the
// news unit's exit step.
#pragma once

#include <string>
#include <string_view>

#include "artsend/signature.h"

// Files the article at temp_path and returns the status line: "Posted: "
// group " #" number for the last group filed (so it begins with "Posted: "
// exactly when at least one copy was stored), "" when no group could be
// filed, "No Newsgroups" when the article names none, or
// "No TempFile Found: " path.
//
// The Newsgroups value (the whole header line, with the lines folded into
// it) is split at every "," and each name is used exactly as written (a
// blank after a comma is part of the next name); a name that is not in the
// active file is shown as "Invalid Group: " name and skipped, and so is a
// moderated group (with the site's notice, however the line came to name
// it) and a group whose folder is reached through a symbolic link inside
// the news tree; the others are still filed. An article with more than one
// Newsgroups line is filed nowhere. Header lines of the header block that the
// header table lists and that have no value are left out of the copies.
// When the article was written here (origin is the LOGNAME value) and its
// signature is the one filing adds (ArticleSignature), every copy ends with
// a "---" line and the signature file.
//
// Each copy is written complete under a temporary name in the group's
// folder and then given its number (never over an existing file), so no
// number ever holds part of an article. A copy or the temporary article
// file that cannot be created, read or written is reported and ends the
// program with exit code 1: the temporary article file stays, the copy that
// failed is removed and its group not raised; copies filed before it stay
// filed and are saved at exit. Nothing is filed when the active file's lock
// cannot be taken.
// Set when part of the filing was not done: a group not filed (unknown,
// moderated, reached through a link, full), or the article refused whole.
extern bool FilingIncomplete;

std::string FileArticle(std::string_view temp_path, std::string_view origin, EntryMode mode);
