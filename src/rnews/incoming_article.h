// The checks an article from a neighbour passes before it is filed, and the
// site's name put in front of its Path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rnews {

// The longest header line taken, without its line end (RFC 5322).
constexpr size_t kHeaderLineCapacity = 998;

// What the checks found in an article's header block.
struct IncomingArticle {
  std::string message_id;  // "<...>"
  std::string newsgroups;  // the Newsgroups value, its folded lines appended without their blanks
  std::string path;        // the Path value; empty when it has none
  bool has_path = false;   // a Path line is there (possibly empty)
  size_t path_value_at = 0;  // has_path: where the Path value starts in the article
  bool approved = false;   // an Approved line is there
};

// Checks the header block (the lines up to the first empty line): it is
// there, every line in it is a header line ("Name: value") or a folded one,
// none is longer than kHeaderLineCapacity bytes or holds a NUL byte, and
// Message-ID ("<...>", at most news::kMessageIdCapacity bytes, no blanks) and
// Newsgroups (not empty) are there once each, Path at most once. False with
// the reason in *reason.
bool CheckArticle(std::string_view text, IncomingArticle* article, std::string* reason);

// The article with "site!" in front of its Path value, or, without a Path
// (or with an empty one), with "Path: site!not-for-mail".
std::string WithSiteInPath(std::string_view text, const IncomingArticle& article, std::string_view site);

// The names of a Path value: "ferret!gnu!joe" -> ferret, gnu, joe (empty
// names and blanks left out).
std::vector<std::string_view> PathNames(std::string_view path);

}  // namespace rnews
