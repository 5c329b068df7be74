/*
 * Turns the finished temporary file into the text that gets filed. PrepareForFiling reads the file
 * into lines, lets OutgoingLines build a new list from them and writes it back only if something
 * changed. OutgoingLines touches no files: it first scans header block, body and signature, then
 * copies the lines with its additions. ReadThreadHeaders and FollowUpReferences supply the
 * thread's side, from the answered article's headers to one References value.
 */
#include "artsend/outgoing.h"

#include "artsend/temp_file.h"
#include "common/config.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/utf8.h"
#include "news/encoded_words.h"
#include "platform/text_file.h"

namespace artsend {

using common::FdAssign;
using common::FdClose;
using common::FdReset;
using common::FileExists;
using common::HasNonAscii;
using common::IsValidUtf8;
using common::LowerCase;
using common::TrimBlanks;
using news::EncodeAddress;
using news::EncodeHeaderText;

namespace {

// The longest line RFC 5322 allows, not counting its CRLF.
constexpr size_t kHeaderLineLimit = 998;
// Read limit of 1,048,576, far above the header limit, so that long lines are not cut on their way
// through.
constexpr size_t kWholeLine = 1 << 20;

// The header name of a line ("Subject" of "Subject: x"), lower-cased; empty
// for a line that is no header line.
std::string NameOf(const std::string& line) {
  size_t colon = line.find(':');
  // A line that starts with a blank continues the header above it and may hold a colon of its own;
  // a colon in first place leaves no name.
  if (colon == std::string::npos || colon == 0 || line[0] == ' ' || line[0] == '\t') return "";
  return LowerCase(line.substr(0, colon));
}

// "Name: value" with the value passed through encode.
std::string Reencoded(const std::string& line, std::string (*encode)(std::string_view)) {
  // Needs a line with a colon. OutgoingLines ensures that by calling this only for names NameOf
  // has recognised.
  size_t colon = line.find(':');
  size_t start = colon + 1;
  while (start < line.size() && line[start] == ' ') ++start;
  // The name, the colon and the spaces after it are copied as written; only the value goes through
  // encode.
  return line.substr(0, start) + encode(std::string_view(line).substr(start));
}

// Appends to lines, so callers start with an empty vector. If only the close fails, the answer is
// false although lines is already filled.
bool ReadLines(std::string_view path, std::vector<std::string>* lines) {
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return false;
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kWholeLine);
    lines->push_back(line);
  }
  return FdClose(f);
}

}  // namespace

std::string FollowUpReferences(std::string_view answered_references, std::string_view answered_id) {
  std::vector<std::string> ids;
  std::string_view rest = answered_references;
  while (!rest.empty()) {
    // Only the pieces from "<" to ">" are taken, so odd spacing or other text between identifiers
    // is dropped, and an identifier without its ">" ends the search.
    size_t open = rest.find('<');
    if (open == std::string_view::npos) break;
    size_t close = rest.find('>', open);
    if (close == std::string_view::npos) break;
    ids.emplace_back(rest.substr(open, close - open + 1));
    rest.remove_prefix(close + 1);
  }
  std::string id = TrimBlanks(answered_id);
  if (!id.empty()) ids.push_back(id);
  // Counts the 12 characters of "References: ", the identifiers and one space between neighbours:
  // two identifiers of 5 characters make 12 + 5 + 1 + 5 = 23. The loop below measures again after
  // each removal and stops at two identifiers, even if those are still too long.
  auto length = [&] {
    size_t total = std::string("References: ").size();
    for (size_t i = 0; i < ids.size(); ++i) total += ids[i].size() + (i > 0 ? 1 : 0);
    return total;
  };
  // The thread's first article and the latest stay; the oldest of the others
  // go first.
  while (ids.size() > 2 && length() > kHeaderLineLimit) ids.erase(ids.begin() + 1);
  std::string value;
  for (const std::string& each : ids) value += (value.empty() ? "" : " ") + each;
  return value;
}

// A header the article lacks leaves its output as the caller set it, so both strings should come
// in empty. If a header appears twice, the last one counts.
bool ReadThreadHeaders(std::string_view path, std::string* references, std::string* message_id) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) return false;
  std::string current;
  for (const std::string& line : lines) {
    if (line.empty()) break;
    if ((line[0] == ' ' || line[0] == '\t') && current == "references") {
      *references += " " + TrimBlanks(line);
      // current stays "references", so a second continuation line is joined too.
      continue;
    }
    // A continuation of some other header has no name, which empties current and keeps it out of
    // the References value.
    current = NameOf(line);
    if (current == "references") *references = TrimBlanks(line.substr(line.find(':') + 1));
    else if (current == "message-id") *message_id = TrimBlanks(line.substr(line.find(':') + 1));
  }
  return true;
}

std::vector<std::string> OutgoingLines(const std::vector<std::string>& lines, std::string_view references,
                                       std::string_view signature_text) {
  // Ends as the index of the empty line that closes the header block, or as lines.size() when
  // there is none; the whole text then counts as header.
  size_t end = 0;
  while (end < lines.size() && !lines[end].empty()) ++end;
  // The signature is not in lines yet but will stand in the same body, so it takes part in
  // choosing the label.
  bool has_references = false, has_mime = false, body_8bit = HasNonAscii(signature_text);
  bool body_valid = IsValidUtf8(signature_text);
  for (size_t i = 0; i < end; ++i) {
    std::string name = NameOf(lines[i]);
    has_references = has_references || name == "references";
    has_mime = has_mime || name == "mime-version";
  }
  for (size_t i = end; i < lines.size(); ++i) {
    body_8bit = body_8bit || HasNonAscii(lines[i]);
    body_valid = body_valid && IsValidUtf8(lines[i]);
  }
  std::vector<std::string> out;
  // Counts as placed from the start when there is nothing to add or the poster wrote a References
  // line, which is then kept as the only one.
  bool references_placed = has_references || references.empty();
  for (size_t i = 0; i < end; ++i) {
    std::string name = NameOf(lines[i]);
    if (!references_placed && name == "followup-to") {
      out.push_back("References: " + std::string(references));
      references_placed = true;
    }
    // Continuation lines have no name and are copied unchanged; only the first line of these
    // headers is encoded.
    if (name == "subject") out.push_back(Reencoded(lines[i], EncodeHeaderText));
    else if (name == "from" || name == "reply-to") out.push_back(Reencoded(lines[i], EncodeAddress));
    else out.push_back(lines[i]);
  }
  // Without a Followup-To line to go in front of, References closes the poster's headers.
  if (!references_placed) out.push_back("References: " + std::string(references));
  // Text in another encoding than UTF-8 gets no label that would call it so.
  if (body_8bit && body_valid && !has_mime) {
    out.push_back("MIME-Version: 1.0");
    out.push_back("Content-Type: text/plain; charset=UTF-8");
    out.push_back("Content-Transfer-Encoding: 8bit");
  }
  // The copy starts with the empty line itself, so the lines added above stay inside the header
  // block.
  out.insert(out.end(), lines.begin() + static_cast<long>(end), lines.end());
  return out;
}

bool PrepareForFiling(const std::string& path, std::string_view references, EntryMode mode) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) return false;
  std::string signature_text;
  // The signature is read here only to choose the label; its text is not written into the file.
  if (ArticleSignature(mode, /*no_signature=*/false) == SignatureSource::kFiling && FileExists(SignaturePath())) {
    std::vector<std::string> signature;
    // A signature that cannot be read does not stop filing: its text stays empty and the article
    // is labelled by its own body.
    if (ReadLines(SignaturePath(), &signature))
      for (const std::string& line : signature) signature_text += line + "\n";
  }
  std::vector<std::string> out = OutgoingLines(lines, references, signature_text);
  if (out == lines) return true;
  // The file is opened for writing only now, when its whole new content is held in out.
  platform::TextFile f;
  if (!CreatePrivateFile(f, path)) return false;
  for (const std::string& line : out) platform::TextWriteLine(f, line);
  return FdClose(f);
}

}  // namespace artsend
