/*
 * Goes through an article's header block line by line, gathers the values of three fields with
 * their folded lines, and judges what it gathered once the block is over. The offset of the Path
 * value noted on the way lets WithSiteInPath insert the site into the original text without
 * rebuilding the header, so it has to get the same text that CheckArticle accepted. PathNames
 * works by itself on a Path value and returns views into it, which last no longer than that
 * value's storage.
 */
#include "rnews/incoming_article.h"

#include "news/history.h"


namespace rnews {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool NameIs(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char a = name[i], b = wanted[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// A header name: printable ASCII without ":" (RFC 5322 ftext).
bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  // The caller cuts the name at the first colon, so none can be left in it. "Subject :" fails on
  // its blank.
  for (char c : name)
    if (c <= ' ' || c >= 0x7f) return false;
  return true;
}

// One of the fields the checks look at, with the value's folded lines.
struct Field {
  int count = 0;
  std::string value;
  size_t value_at = 0;  // the first line's value
};

}  // namespace

bool CheckArticle(std::string_view text, IncomingArticle* article, std::string* reason) {
  *article = IncomingArticle();
  Field message_id, newsgroups, path;
  Field* current = nullptr;  // the field folded lines go on with
  size_t at = 0, line_number = 0;
  bool any = false;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_number;
    // A text without an empty line leaves the loop at its end and goes through the same checks
    // below. A line of blanks alone is not empty: it counts as a folded line and does not end the
    // header.
    if (line.empty()) break;
    std::string where = "header line " + std::to_string(line_number);
    if (line.size() > kHeaderLineCapacity) {
      *reason = where + " is longer than " + std::to_string(kHeaderLineCapacity) + " bytes";
      return false;
    }
    if (line.find('\0') != std::string_view::npos) {
      *reason = where + " holds a NUL byte";
      return false;
    }
    if (IsBlank(line[0])) {
      if (!any) {
        *reason = "the article starts with a folded line";
        return false;
      }
      // Joined as filing joins them: each folded line without its blanks.
      if (current) current->value += Trim(line);
    } else {
      size_t colon = line.find(':');
      if (colon == std::string_view::npos || !IsHeaderName(line.substr(0, colon))) {
        *reason = where + " is no header line";
        return false;
      }
      any = true;
      std::string_view name = line.substr(0, colon);
      // Another name sets current to null, so that its folded lines are not added to the field
      // before it.
      current = NameIs(name, "Message-ID") ? &message_id
                : NameIs(name, "Newsgroups") ? &newsgroups
                : NameIs(name, "Path")       ? &path
                                             : nullptr;
      if (NameIs(name, "Approved")) article->approved = true;
      if (current) {
        ++current->count;
        std::string_view value = line.substr(colon + 1);
        size_t skip = 0;
        while (skip < value.size() && IsBlank(value[skip])) ++skip;
        // For "Path: a!b" at byte 100, colon is 4 and skip is 1, so value_at is 106. Folded lines
        // do not move it.
        current->value_at = at + colon + 1 + skip;
        current->value = std::string(Trim(value));
        if (current->count > 1) {
          *reason = "two " + std::string(name) + " lines";
          return false;
        }
      }
    }
    at = next;
  }
  if (!any) {
    *reason = "no header";
    return false;
  }
  if (message_id.count == 0) {
    *reason = "no Message-ID line";
    return false;
  }
  const std::string& id = message_id.value;
  bool blanks = id.find_first_of(" \t") != std::string::npos;
  // The size test has to come first: it keeps front and back away from an empty string, and it
  // refuses "<>".
  if (id.size() < 3 || id.front() != '<' || id.back() != '>' || blanks) {
    *reason = "the Message-ID is not of the form <...>";
    return false;
  }
  if (id.size() > news::kMessageIdCapacity) {
    *reason = "the Message-ID is longer than " + std::to_string(news::kMessageIdCapacity) + " bytes";
    return false;
  }
  // Tested after the loop because the value may stand wholly in folded lines: "Newsgroups:"
  // followed by " a.b" gives "a.b".
  if (newsgroups.count == 0 || newsgroups.value.empty()) {
    *reason = newsgroups.count == 0 ? "no Newsgroups line" : "an empty Newsgroups line";
    return false;
  }
  // These are filled once the checks have passed; approved is set in the loop, so it may be true
  // for a refused article.
  article->message_id = id;
  article->newsgroups = newsgroups.value;
  article->has_path = path.count > 0;
  article->path = path.value;
  article->path_value_at = path.value_at;
  return true;
}

std::string WithSiteInPath(std::string_view text, const IncomingArticle& article, std::string_view site) {
  std::string out;
  // The 32 covers the fixed text: "Path: " and "!not-for-mail\n" add 20 bytes at most.
  out.reserve(text.size() + site.size() + 32);
  if (!article.has_path) {
    out.append("Path: ").append(site).append("!not-for-mail\n").append(text);
    return out;
  }
  out.append(text.substr(0, article.path_value_at)).append(site);
  // With site "s", "Path: a!b" becomes "Path: s!a!b" and an empty value becomes "s!not-for-mail".
  // The rest of the text is copied unchanged, with its folds and line ends.
  out += article.path.empty() ? "!not-for-mail" : "!";
  out.append(text.substr(article.path_value_at));
  return out;
}

std::vector<std::string_view> PathNames(std::string_view path) {
  std::vector<std::string_view> names;
  size_t at = 0;
  // After the last name bang is path.size(), so at goes one past it and the loop ends. A "!" at
  // the end leaves at equal to the size for one more round, whose empty name is dropped.
  while (at <= path.size()) {
    size_t bang = path.find('!', at);
    if (bang == std::string_view::npos) bang = path.size();
    std::string_view name = Trim(path.substr(at, bang - at));
    if (!name.empty()) names.push_back(name);
    at = bang + 1;
  }
  return names;
}

}  // namespace rnews
