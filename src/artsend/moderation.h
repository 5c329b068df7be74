// Moderated groups: a group whose distribution field in the active file is
// exactly "mod" takes no article from its readers directly.
#pragma once

#include <string>

#include "news/active.h"

// The site's notice about moderated groups: LIBDIR/news/modrecdg.
std::string ModerationNoticePath();

// True when the group is moderated; the site's notice has then been paged
// (it may carry colour codes), or, without one, the warning "This board is
// moderated. No direct posting allowed." shown. Composing must then stop
// before a subject is asked or a sequence number taken.
bool TurnAwayModerated(const GroupEntry& group);
