#include "news/article_path.h"

#include "common/config.h"
#include "common/paths.h"
#include "news/article_number.h"

namespace news {

using common::Cfg;
using common::PathSeparator;
using common::ToDosPath;

std::string GroupFolder(std::string_view group_name) {
  std::string folder(group_name);
  for (char& c : folder)
    if (c == '.') c = '|';
  return folder;
}

std::string GroupFolderPath(std::string_view group_name) {
  return ToDosPath(Cfg().NEWS + "|" + GroupFolder(group_name));
}

std::string ArticlePath(const GroupEntry& group, uint32_t number) {
  return GroupFolderPath(group.Name()) + PathSeparator + ArticleNumberText(number);
}

}  // namespace news
