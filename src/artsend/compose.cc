/*
 * Takes one article from a chosen group to message entry. ComposeArticle turns moderated groups
 * away, settles which editor will run, and gets the subject either from the answered article or
 * from the keyboard. BuildHeaderBlock then writes the headers into the message buffer through
 * StoreLine, and EnterAndSend receives their line count together with the References text, which
 * is not stored in the block here.
 */
#include "artsend/compose.h"

#include "artsend/message_buffer.h"
#include "artsend/message_entry.h"
#include "artsend/moderation.h"
#include "artsend/outgoing.h"
#include "artsend/temp_file.h"
#include "common/config.h"
#include "common/console.h"
#include "common/date_line.h"
#include "common/text.h"
#include "common/utf8.h"
#include "news/header_table.h"
#include "news/sequence.h"
#include "news/template.h"
#include "platform/terminal.h"

namespace artsend {

using common::Cfg;
using common::ColorWrite;
using common::CutBytes;
using common::DateLine;
using common::NewLine;
using common::ReadLine;
using common::ShowWarning;
using common::UpperCase;
using common::kAtCursor;
using common::kBlack;
using common::kLightGreen;
using common::kLineEnd;
using common::kNothing;
using common::kProductName;
using common::kTextCapacity;
using common::kWhite;
using news::ExpandTemplate;
using news::GroupEntry;
using news::HeaderValue;
using news::NextSequence;
using news::RecordArticleHeaders;

std::string FollowUpSubject(std::string_view subject) {
  std::string text = CutBytes(subject, kTextCapacity);
  // "re: Disk" comes back unchanged, while "Disk" becomes "Re: Disk". A subject shorter than three
  // characters, even an empty one, is fine for substr and simply gets the prefix.
  if (UpperCase(text.substr(0, 3)) == "RE:") return text;
  // Cut a second time because the prefix adds four bytes to text that may already fill
  // kTextCapacity.
  return CutBytes("Re: " + text, kTextCapacity);
}

int BuildHeaderBlock(const GroupEntry& group, std::string_view subject) {
  std::string lines[] = {
      "Path: " + ExpandTemplate("%H!%L"),
      "From: " + ExpandTemplate(Cfg().NEWSFROM),
      "Newsgroups: " + std::string(group.Name()),
      "Subject: " + std::string(subject),
      "Keywords: ",
      "Message-ID: <" + NextSequence() + "@" + Cfg().SYSNAME + ">",
      "Date: " + DateLine(),
      "Sender: ",
      std::string("News-Software: ") + kProductName,
      "Reply-To: " + ExpandTemplate(Cfg().MAILFROM),
      "Followup-To: " + std::string(group.Name()),
      "Distribution: " + std::string(group.Distribution()),
  };
  int n = 0;
  // Buffer lines count from 1, so n is raised before each store and ends as the number of the last
  // line written.
  for (const std::string& line : lines) StoreLine(++n, line);
  if (!Cfg().ORGANIZATION.empty()) StoreLine(++n, "Organization: " + Cfg().ORGANIZATION);
  StoreLine(++n, "");
  return n;
}

bool ComposeArticle(const GroupEntry& group, std::string_view answered_path) {
  std::string answered(answered_path);
  std::string temp_path = TempArticlePath();
  NewLine();
  // Checked before BuildHeaderBlock, so an article turned away here takes no sequence number.
  if (TurnAwayModerated(group)) return false;
  // The comparison is exact: an ENAME of "line" selects the external editor.
  bool line_editor = Cfg().ENAME.empty() || Cfg().ENAME == "LINE";
  if (!line_editor && !platform::InputIsTerminal()) {
    // An editor takes its keys from the terminal; keys from a pipe or a
    // file can drive the line editor only.
    ShowWarning("Input is not a terminal: the line editor is used.");
    line_editor = true;
  }
  NewLine();
  std::string subject;
  std::string references;
  if (!answered.empty()) {
    std::string answered_references, answered_id;
    // When this fails, references stays empty and the follow-up still goes ahead.
    if (ReadThreadHeaders(answered, &answered_references, &answered_id))
      references = FollowUpReferences(answered_references, answered_id);
    // Must come before HeaderValue, which is given no path and so depends on the headers recorded
    // last.
    RecordArticleHeaders(answered);
    subject = FollowUpSubject(HeaderValue("subject"));
  } else {
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Subject: ", kNothing);
    ReadLine(&subject, 60, kLightGreen, kLineEnd);
  }
  int header_lines = BuildHeaderBlock(group, subject);
  return EnterAndSend(header_lines, answered, line_editor, temp_path, references);
}

}  // namespace artsend
