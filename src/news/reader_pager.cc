/*
 * Shows an article page by page in colour. PageArticle reads one line at a time, expands its tabs
 * and offers header lines to the header table; what the table does not take is drawn, decoded by
 * Rot13Line if asked. A running counter decides when the More prompt comes up, and the key pressed
 * there either sets the counter for the next stretch or ends the display.
 */
#include "news/reader_pager.h"

#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/text.h"
#include "news/header_table.h"
#include "news/template.h"
#include "platform/text_file.h"

namespace news {

using common::Cfg;
using common::ClearScreen;
using common::ColorWrite;
using common::Cut;
using common::EraseLine;
using common::FdAssign;
using common::FdClose;
using common::FdReset;
using common::MenuLine;
using common::MorePrompt;
using common::NewLine;
using common::kAtCursor;
using common::kBlack;
using common::kKeepColour;
using common::kLightGreen;
using common::kLightRed;
using common::kLineEnd;
using common::kNothing;
using common::kTextCapacity;
using common::kWhite;

namespace {

constexpr size_t kRot13Capacity = 100;
constexpr char kFormFeed = 12;
constexpr uint8_t kEnter = 13;
// A key at the More prompt that ends the display and goes to the caller.
constexpr std::string_view kReturnedKeys = "-123456789=Ncfnpruvx";

const char* const kHelpLines[] = {
    "[CR]      Show one more line",
    "[SP]      Show one more page",
    "[n]       Show next unread article",
    "[N]       Show next article",
    "[=]       List titles of unread articles",
    "[number]  Go to the numbered article",
    "[-,p]     Go to the previous article",
    "[f]       Followup to this article",
    "[r]       Reply by mail to the author of this article",
    "[u]       Unsubscribe to this newsgroup",
    "[v]       Restart article in Verbose mode",
    "[c]       Catch up (mark this newsgroup all read)",
    "[q]       Quit this newsgroup",
    "[x]       Restart article in ROT13 mode",
};

// Case counts: 'N' and 'n' are separate commands, while 'Q' is in neither list and makes the
// caller prompt again.
bool Accepted(uint8_t key) {
  return key == kEnter || key == ' ' || key == 'h' || key == 'q' ||
         (key != 0 && kReturnedKeys.find(static_cast<char>(key)) != std::string_view::npos);
}

void ErasePromptLine() {
  ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "", kNothing);
  EraseLine(12);
}

void ShowHelp() {
  ClearScreen();
  for (const char* line : kHelpLines) MenuLine(line);
}

}  // namespace

// Each half of the alphabet moves into the other, so 'U' becomes 'H' and "Uryyb" reads "Hello"; a
// second pass restores the text. Digits, blanks and punctuation stay as they are.
std::string Rot13Line(std::string_view text) {
  std::string out = Cut(text, kRot13Capacity);
  for (char& c : out) {
    if ((c >= 'A' && c <= 'M') || (c >= 'a' && c <= 'm')) c = static_cast<char>(c + 13);
    else if ((c >= 'N' && c <= 'Z') || (c >= 'n' && c <= 'z')) c = static_cast<char>(c - 13);
  }
  return out;
}

char PageArticle(std::string_view path, PagerOptions options) {
  ClearHeaderValues();
  int counter = 1;
  bool first_line = true;
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return '@';
  NewLine();
  ClearScreen();
  // Expanded before any line is read, so the heading cannot draw on this article's own headers.
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, ExpandTemplate(Cfg().FIRSTLINE), kLineEnd);
  if (options.rot13) ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "Article restarted in ROT13 mode.", kLineEnd);
  std::string raw;
  // Only the header block (up to the first empty line) goes to the header
  // table: a body line "Newsgroups: ..." or "Subject: ..." is text.
  bool in_header = true;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &raw, kTextCapacity);
    int tabs = 0;
    std::string line = ExpandTabs(raw, &tabs);
    counter += tabs;
    // A line the table takes skips the prompt check below, so however many headers there are, they
    // do not cause a page break.
    if (in_header && MatchHeaderLine(line, true, options.verbose)) continue;
    if (line.empty()) in_header = false;
    // The listed headers stand alone on the first screen.
    if (first_line) {
      first_line = false;
      // Any value above 22 forces the prompt before this line is drawn.
      counter = 99;
    }
    bool form_feed = !line.empty() && line[0] == kFormFeed;
    // A drawn line costs 2 and each tab 1. From 1, eleven lines without tabs bring the counter to
    // 23, so the twelfth waits for a key. A form feed prompts at once.
    if (counter > 22 || form_feed) {
      counter = 1;
      uint8_t key;
      do key = MorePrompt();
      while (!Accepted(key));
      if (key == 'q' || kReturnedKeys.find(static_cast<char>(key)) != std::string_view::npos) {
        FdClose(f);
        return key == 'q' ? '@' : static_cast<char>(key);
      }
      // The waiting line raises 22 to 24, so exactly one line appears before the next prompt.
      // Space leaves the counter at 1 for a full page.
      if (key == kEnter) counter = 22;
      if (key == 'h') {
        ShowHelp();
        // The help has no prompt of its own: the waiting line is drawn below it, and the line
        // after that prompts again.
        counter = 23;
      }
      ErasePromptLine();
    }
    if (form_feed) {
      // The form feed line itself is not drawn; it only broke the page.
      counter += 1;
    } else {
      ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, options.rot13 ? Rot13Line(line) : line, kLineEnd);
      counter += 2;
    }
  }
  FdClose(f);
  return '@';
}

}  // namespace news
