#include "news/template.h"

#include "common/config.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/article_number.h"
#include "news/article_path.h"
#include "news/header_table.h"

namespace news {

using common::Cfg;
using common::Cut;
using common::PathSeparator;
using common::ToDosPath;
using common::UpperCase;
using common::kTextCapacity;

std::string CurrentGroup;
uint32_t CurrentArticle = 0;

namespace {

std::string WithoutReply(std::string subject) {
  if (UpperCase(subject.substr(0, 4)) == "RE: ") subject.erase(0, 4);
  return subject;
}

std::string Sender() {
  std::string reply_to = HeaderValue("reply-to");
  return reply_to.empty() ? HeaderValue("from") : reply_to;
}

// The value of a code; false for a letter that is not one.
bool CodeValue(char code, std::string* value) {
  switch (code) {
    case '%': *value = "%"; break;
    case 'A': *value = GroupFolderPath(CurrentGroup) + PathSeparator + ArticleNumberText(CurrentArticle); break;
    case 'C': *value = CurrentGroup; break;
    case 'D': *value = HeaderValue("distribution"); break;
    case 'H': *value = Cfg().LOGNAME; break;
    case 'L': *value = Cfg().USER; break;
    case 'N': *value = Cfg().HANDLE; break;
    case 'S': *value = WithoutReply(HeaderValue("subject")); break;
    case 'T': *value = HeaderValue("path"); break;
    case 'Z': *value = Cfg().SYSNAME; break;
    case 'a': *value = ArticleNumberText(CurrentArticle); break;
    case 'c': *value = GroupAsPath(); break;
    case 'd': *value = GroupFolderPath(CurrentGroup); break;
    case 'f': case 't': *value = Sender(); break;
    case 'i': *value = HeaderValue("message-id"); break;
    case 'n': *value = HeaderValue("newsgroups"); break;
    case 'o': *value = Cfg().ORGANIZATION; break;
    case 's': *value = HeaderValue("subject"); break;
    case 'x': *value = ToDosPath(Cfg().LIBDIR + "|news"); break;
    default: return false;
  }
  return true;
}

}  // namespace

std::string GroupAsPath() { return ToDosPath(GroupFolder(CurrentGroup)); }

std::string ExpandTemplate(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < kTextCapacity; ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A "%" and the character after it are taken out together; a known code
    // puts its value in their place. A "%" at the very end has no code and
    // is dropped.
    std::string value;
    if (i + 1 < text.size() && CodeValue(text[i + 1], &value)) out += value;
    ++i;
  }
  return Cut(out, kTextCapacity);
}

}  // namespace news
