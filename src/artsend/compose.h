// Composing an article once its newsgroup is known: the temporary file's
// place, the moderated-group check, the subject, the header block in the
// message buffer, then message entry (which sends the article).
#pragma once

#include <string>
#include <string_view>

#include "news/active.h"

namespace artsend {

// Composes and, if the user says so, sends an article to group;
// answered_path is the article a follow-up answers, empty for a new one.
// Returns after the article was sent, aborted or turned away: true when it
// was posted whole.
bool ComposeArticle(const news::GroupEntry& group, std::string_view answered_path);

// The subject of a follow-up to an article with this subject: unchanged
// when it begins with "Re:" in any letter case, else "Re: " in front.
std::string FollowUpSubject(std::string_view subject);

// Builds the header block in buffer lines 1 to n and returns n: 14 with an
// ORGANIZATION value, else 13; line n is the empty line that ends it. Takes
// the next sequence number for the Message-ID.
int BuildHeaderBlock(const news::GroupEntry& group, std::string_view subject);

}  // namespace artsend
