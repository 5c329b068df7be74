/*
 * Reads the headers file into a linked table of header names and matches article lines against
 * them by prefix, storing each match's value in its entry. ReadHeaderSettings builds the table and
 * sets the case and colour globals; until it has run, the list is empty and no line matches.
 * RecordArticleHeaders feeds a file's lines through MatchHeaderLine, and HeaderValue looks up what
 * was stored. The values live in the shared entries, so a later match replaces an earlier one.
 */
#include "news/header_table.h"

#include <deque>

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/encoded_words.h"
#include "platform/exit_chain.h"
#include "platform/text_file.h"

namespace news {

using common::Cfg;
using common::ClearScreen;
using common::ColorWrite;
using common::Cut;
using common::FdAssign;
using common::FdClose;
using common::FdReset;
using common::ShowError;
using common::TextToByte;
using common::ToDosPath;
using common::TrimBlanks;
using common::UpperCase;
using common::kAtCursor;
using common::kBlack;
using common::kCyan;
using common::kLightCyan;
using common::kLineEnd;
using common::kNothing;
using common::kTextCapacity;
using common::kWhite;

HeaderEntry* HeaderList = nullptr;
bool CaseSense = false;
uint8_t LowColour = kCyan;
uint8_t HiColour = kLightCyan;

namespace {

// Owns the entries that HeaderList and the Next pointers refer to. Adding at the end of a deque
// leaves its elements in place; a vector could move them and leave those pointers dangling.
std::deque<HeaderEntry> entries;

bool SameName(std::string_view a, std::string_view b, bool with_case) {
  return with_case ? a == b : UpperCase(a) == UpperCase(b);
}

// The two colours of a "COL;low;high" line; false after the message.
bool ReadColours(std::string_view line) {
  std::string_view rest = line.substr(line.find(';') + 1);
  size_t semi = rest.find(';');
  // Without a second ";" the low colour is empty, so "COL;14" is refused.
  std::string_view low = semi == std::string_view::npos ? std::string_view() : rest.substr(0, semi);
  std::string_view high = semi == std::string_view::npos ? rest : rest.substr(semi + 1);
  if (!TextToByte(low, &LowColour)) {
    ClearScreen();
    ShowError("Bad format of lowcolour variable in \"headers\" file");
    return false;
  }
  if (!TextToByte(high, &HiColour)) {
    ClearScreen();
    ShowError("Bad format of hicolour variable in \"headers\" file");
    return false;
  }
  return true;
}

void AddEntry(std::string_view line) {
  HeaderEntry entry;
  size_t semi = line.find(';');
  entry.Name = std::string(line.substr(0, semi));
  if (semi != std::string_view::npos) {
    std::string attribute = UpperCase(line.substr(semi + 1));
    // The whole rest of the line is compared, so "HILIGHT;IGNORE" equals neither word and gives a
    // shown, unhighlighted entry.
    entry.Shown = attribute != "IGNORE";
    entry.Highlighted = attribute == "HILIGHT";
  }
  HeaderEntry* added = &entries.emplace_back(std::move(entry));
  if (entries.size() > 1) entries[entries.size() - 2].Next = added;
  else HeaderList = added;
}

// The first listed entry whose name begins the line, or nullptr.
HeaderEntry* ListedEntry(std::string_view line) {
  // substr stops at the end of a short line, so "Sub" does not match "Subject:". An empty name
  // matches every line, the empty one included.
  for (HeaderEntry* e = HeaderList; e; e = e->Next)
    if (SameName(line.substr(0, e->Name.size()), e->Name, CaseSense)) return e;
  return nullptr;
}

}  // namespace

std::string HeadersPath() { return ToDosPath(Cfg().LIBDIR + "|news|headers"); }

bool ReadHeaderSettings() {
  CaseSense = false;
  LowColour = kCyan;
  HiColour = kLightCyan;
  entries.clear();
  // clear() has destroyed the entries, so the old head must go too, or a failed open below would
  // leave it dangling.
  HeaderList = nullptr;
  platform::TextFile f;
  FdAssign(f, HeadersPath());
  if (!FdReset(f)) return false;
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kTextCapacity);
    if (line == "CASESENSE") {
      CaseSense = true;
    } else if (UpperCase(line.substr(0, 4)) == "COL;") {
      if (!ReadColours(line)) {
        platform::TextClose(f);
        return false;
      }
    } else if (!line.empty() && line[0] != '#') {
      AddEntry(line);
    }
  }
  return FdClose(f);
}

void LoadHeaderSettings() {
  if (!ReadHeaderSettings()) platform::Halt(platform::kExitNotDone);
}

void ClearHeaderValues() {
  for (HeaderEntry* e = HeaderList; e; e = e->Next) e->Value.clear();
}

bool IsListedHeader(std::string_view line) { return ListedEntry(line) != nullptr; }

bool MatchHeaderLine(std::string_view line, bool interactive, bool verbose) {
  if (HeaderEntry* e = ListedEntry(line)) {
    size_t colon = line.find(':');
    // Encoded words (a Subject beyond ASCII) are recorded decoded.
    e->Value = DecodeHeaderText(TrimBlanks(colon == std::string_view::npos ? line : line.substr(colon + 1)));
    // The raw line is passed on because ShowHeaderLine does its own splitting and decoding.
    if (interactive && (e->Shown || verbose)) ShowHeaderLine(line, e->Highlighted);
    return true;
  }
  return false;
}

bool RecordArticleHeaders(std::string_view path) {
  ClearHeaderValues();
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return false;
  std::string raw;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &raw, kTextCapacity);
    int tabs = 0;
    std::string line = ExpandTabs(raw, &tabs);
    if (MatchHeaderLine(line, false, false)) continue;
    if (line.empty()) break;  // the end of the header block
  }
  FdClose(f);
  return true;
}

std::string ExpandTabs(std::string_view line, int* tabs) {
  std::string out(line);
  // The search goes on behind the eight blanks just put in: in "a\tb\t" the first tab fills
  // positions 1 to 8 and the next search starts at 9. When the cut leaves the line shorter than
  // that, find returns npos and the loop ends.
  for (size_t at = out.find('\t'); at != std::string::npos; at = out.find('\t', at + 8)) {
    out.replace(at, 1, 8, ' ');
    out = Cut(out, kTextCapacity);
    // Added to, not set: the caller must zero the count first.
    ++*tabs;
  }
  return out;
}

void ShowHeaderLine(std::string_view line, bool highlighted) {
  size_t colon = line.find(':');
  size_t split = colon == std::string_view::npos ? 0 : colon + 1;
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, line.substr(0, split), kNothing);
  ColorWrite(kAtCursor, kAtCursor, highlighted ? HiColour : LowColour, 0, DecodeHeaderText(line.substr(split)), kLineEnd);
}

std::string HeaderValue(std::string_view name) {
  std::string wanted(name);
  // The colon is part of the name compared, so an entry listed as plain "Subject" is not found
  // here. Letter case is ignored even under CASESENSE, which only governs the matching of lines.
  if (wanted.empty() || wanted.back() != ':') wanted += ':';
  for (HeaderEntry* e = HeaderList; e; e = e->Next)
    if (SameName(e->Name, wanted, /*with_case=*/false)) return e->Value;
  return "";
}

}  // namespace news
