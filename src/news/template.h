// Header templates: texts in which "%" and a letter stand for a value of the
// configuration, of the article last scanned (through HeaderValue), or of
// the article a reader is showing (CurrentGroup, CurrentArticle).
//
//   %% "%"            %H LOGNAME        %a CurrentArticle   %i message-id
//   %A article path   %L USER           %c GroupAsPath      %n newsgroups
//   %C CurrentGroup   %N HANDLE         %d group directory  %o ORGANIZATION
//   %D distribution   %S subject w/o "Re: "  %f,%t reply-to, else from
//   %T path           %Z SYSNAME        %s subject          %x LIBDIR|news
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace news {

// The article a news reader is showing; artsend leaves them as they start
// (an empty name and 0).
extern std::string CurrentGroup;
extern uint32_t CurrentArticle;

// CurrentGroup with every "." made a directory separator.
std::string GroupAsPath();

// The template with its codes replaced, cut to 255 characters. A value is
// inserted as it stands and never scanned again. A "%" with a character
// that is not a code vanishes together with that character; a "%" that ends
// the template is dropped.
std::string ExpandTemplate(std::string_view text);

}  // namespace news
