// Moderated groups: a group whose distribution field in the active file is
// exactly "mod" takes no article from its readers directly.
#pragma once

#include <string>

#include "news/active.h"

namespace artsend {

// The site's notice about moderated groups: LIBDIR/news/modrecdg.
std::string ModerationNoticePath();

// Pages the site's notice about moderated groups (it may carry colour
// codes), or, without one, shows the warning "This board is moderated. No
// direct posting allowed."
void ShowModerationNotice();

// True when the group is moderated (IsModerated); the notice has then been
// shown. Composing must then stop before a subject is asked or a sequence
// number taken.
bool TurnAwayModerated(const news::GroupEntry& group);

}  // namespace artsend
