// The header table: which article header lines the suite pays attention to,
// read from the headers file (LIBDIR\news\headers), and the values the last
// scanned article gave for them (RecordArticleHeaders), which the header
// templates (news/template.h) insert.
//
// Each line of the headers file is one of: "CASESENSE" (match header names
// with letter case), "COL;low;high" (the two value colours), empty or "#..."
// (a comment), or name[;attribute] (a listed header; the attribute IGNORE
// hides it in the pager, HILIGHT shows its value in the high colour).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace news {

struct HeaderEntry {
  std::string Name;  // as written in the file, normally with its colon
  bool Shown = true;
  bool Highlighted = false;
  std::string Value;  // recorded by the last scan of an article
  HeaderEntry* Next = nullptr;
};

extern HeaderEntry* HeaderList;
extern bool CaseSense;
extern uint8_t LowColour;
extern uint8_t HiColour;

std::string HeadersPath();

// The headers unit's start-up step: loads the headers file; a missing or
// unreadable file or a bad "COL;" line is reported and ends the program with
// exit code 1.
void LoadHeaderSettings();

// LoadHeaderSettings without the ending: false after the report.
bool ReadHeaderSettings();

// Empties the recorded value of every entry.
void ClearHeaderValues();

// Whether line begins with a listed header name (the first listed one
// wins). Records the value after the line's first ":" (or the whole line
// when it has none), trimmed, its encoded words decoded; shows the line
// (decoded too) when interactive and the header is shown or verbose is set.
bool MatchHeaderLine(std::string_view line, bool interactive, bool verbose);

// Whether line begins with a listed header name, as MatchHeaderLine
// decides, without recording anything.
bool IsListedHeader(std::string_view line);

// One header line: the name up to its first ":" in white, the rest in the
// high or low value colour.
void ShowHeaderLine(std::string_view line, bool highlighted);

// Scans the header block of the article at path (up to its first empty
// line) and records the values of its listed header lines; every value
// recorded before is emptied first. Lines are read as the pager reads them:
// tabs expanded (ExpandTabs), cut to 255 characters. False after the
// diagnostic line when the file cannot be opened.
bool RecordArticleHeaders(std::string_view path);

// A line with each tab replaced by eight blanks (cut to 255 after each
// replacement); *tabs counts the tabs replaced.
std::string ExpandTabs(std::string_view line, int* tabs);

// The recorded value of a header, by name in any letter case and with or
// without its colon ("subject"); empty when the header is not listed.
std::string HeaderValue(std::string_view name);

}  // namespace news
