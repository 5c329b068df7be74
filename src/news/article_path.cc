#include "news/article_path.h"

#include "common/config.h"
#include "common/paths.h"
#include "news/article_number.h"

std::string ArticlePath(const GroupEntry& group, uint32_t number) {
  // Only the group name's dots become folders: a NEWS value may have dots
  // of its own (/home/jim.doe/news).
  std::string folder = group.Name;
  for (char& c : folder)
    if (c == '.') c = '|';
  return ToDosPath(config::NEWS + "|" + folder + "|" + ArticleNumberText(number));
}
