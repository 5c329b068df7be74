// Where a newsgroup's articles lie: the group's folder below NEWS, one level
// per part of its dotted name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "news/active.h"

namespace news {

// The folder of a newsgroup relative to NEWS, in the "|" form: every "." of
// the group's name made a "|" (comp.sys.ibm -> comp|sys|ibm). The one
// conversion from group name to folder, used by grpdirs, ArticlePath and
// the templates, so that the NEWS value itself is never converted (a news
// directory such as /srv/news.d keeps its dot).
std::string GroupFolder(std::string_view group_name);

// The path of the group's folder: NEWS/comp/sys/ibm.
std::string GroupFolderPath(std::string_view group_name);

// The path of a stored article: NEWS/comp/sys/ibm/17.
std::string ArticlePath(const GroupEntry& group, uint32_t number);

}  // namespace news
