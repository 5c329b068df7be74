/*
 * Decides from a group's entry whether posting has to stop, and tells the user why.
 * TurnAwayModerated shows the notice only after IsModerated says yes; the site's file is looked
 * for on each showing, with the built-in warning as the fallback.
 */
#include "artsend/moderation.h"

#include "common/config.h"
#include "common/color_file.h"
#include "common/console.h"
#include "common/paths.h"

namespace artsend {

using common::Cfg;
using common::FileExists;
using common::ShowColorFile;
using common::ShowWarning;
using common::ToDosPath;
using news::GroupEntry;
using news::IsModerated;

std::string ModerationNoticePath() { return ToDosPath(Cfg().LIBDIR + "|news|modrecdg"); }

void ShowModerationNotice() {
  std::string notice = ModerationNoticePath();
  if (FileExists(notice))
    ShowColorFile(notice);
  else
    ShowWarning("This board is moderated. No direct posting allowed.");
}

bool TurnAwayModerated(const GroupEntry& group) {
  if (!IsModerated(group)) return false;
  ShowModerationNotice();
  return true;
}

}  // namespace artsend
