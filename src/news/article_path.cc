#include "news/article_path.h"

#include "common/config.h"
#include "common/paths.h"
#include "news/article_number.h"

std::string ArticlePath(const GroupEntry& group, uint32_t number) {
  std::string path = ToDosPath(config::NEWS + "|" + group.Name + "|" + ArticleNumberText(number));
  // The whole path: a NEWS value with a dot in it is turned too, which is
  // why the news directory must not have one.
  for (char& c : path)
    if (c == '.') c = PathSeparator;
  return path;
}
