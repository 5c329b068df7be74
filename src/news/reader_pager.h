// The news reader's article pager: an article shown page by page with a
// More prompt, its listed header lines first (in their colours), a help
// screen on "h", a body in ROT13 on request, and the key that ended the
// display handed back to the reader. None of the suite's programs shows
// articles this way (they read header values through the header table,
// RecordArticleHeaders); the pager is kept for a news reader and reached
// through the news_demo driver.
#pragma once

#include <string>
#include <string_view>

namespace news {

struct PagerOptions {
  bool verbose = false;  // header lines the headers file hides (IGNORE) are shown too
  bool rot13 = false;    // the body is shown in ROT13, with a line that says so
};

// Shows the article at path below the FIRSTLINE template, recording its
// header values in the header table as it goes. Returns '@' when the
// article was read to its end, when the user quit with q, or when the file
// could not be opened (after the diagnostic line); otherwise the key that
// ended the display: one of "-", "1".."9", "=", "N", "c", "f", "n", "p",
// "r", "u", "v", "x".
char PageArticle(std::string_view path, PagerOptions options);

// ROT13 of the text's first 100 characters.
std::string Rot13Line(std::string_view text);

}  // namespace news
