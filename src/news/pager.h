// The article pager. A silent scan offers every line of an article's header
// block (up to its first empty line) to the header table, so that HeaderValue then gives the article's subject,
// sender and so on; the display mode shows the article page by page with a
// More prompt and hands back the key that ended it, for a news reader.
#pragma once

#include <string>
#include <string_view>

// Returns '@' when the article was read to its end, when the user quit with
// q, or when the file could not be opened (the diagnostic line is shown even
// in a silent scan); otherwise the key that ended the display: one of
// "-", "1".."9", "=", "N", "c", "f", "n", "p", "r", "u", "v", "x".
char PageArticle(std::string_view path, bool interactive, bool verbose, bool rot13);

// ROT13 of the text's first 100 characters.
std::string Rot13Line(std::string_view text);

// A line with each tab replaced by eight blanks (cut to 255 after each
// replacement); *tabs counts the tabs replaced.
std::string ExpandTabs(std::string_view line, int* tabs);
