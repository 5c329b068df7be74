// artsend_file: a test and benchmark driver for the posting units, not
// installed. It starts the units as artsend does (configuration, header
// table, news log and active file) and then does one thing:
//   artsend_file file TEMP [line|editor]
//       files the prepared article TEMP (as written with the external
//       editor unless "line" is given) and prints the status line
//   artsend_file post TEMP GROUPS SUBJECT [BODY-LINE...]
//       builds a short article in the message buffer (Path, From,
//       Newsgroups, Subject, Message-ID from the sequence file, Date, the
//       body), writes it to TEMP, files it, removes TEMP and prints the
//       Message-ID and the status line
// The active file is saved by the news unit's exit step.
#include <string>
#include <vector>

#include "artsend/file_article.h"
#include "artsend/message_buffer.h"
#include "common/config.h"
#include "common/console.h"
#include "common/date_line.h"
#include "common/startup.h"
#include "news/active.h"
#include "news/header_table.h"
#include "news/sequence.h"
#include "news/template.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/files.h"

using common::Cfg;
using common::ColorWrite;
using common::DateLine;
using common::ShowError;
using common::StartProgram;
using common::kAtCursor;
using common::kBlack;
using common::kLineEnd;
using common::kYellow;
using news::ExpandTemplate;
using news::LoadHeaderSettings;
using news::NextSequence;
using news::StartNews;
using artsend::EntryMode;
using artsend::PostArticle;
using artsend::Posting;
using artsend::PostingStatus;
using artsend::StoreLine;
using artsend::WriteBufferFile;

namespace {

void Say(const std::string& text) { ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, text, kLineEnd); }

}  // namespace

int main(int argc, char** argv) {
  StartProgram(argc, argv);
  LoadHeaderSettings();
  StartNews();
  const std::vector<std::string>& args = platform::ProgramArguments();
  Posting posting;
  if (args.size() >= 2 && args[0] == "file") {
    EntryMode mode = args.size() >= 3 && args[2] == "line" ? EntryMode::kLineEditor : EntryMode::kExternalEditor;
    posting = PostArticle(args[1], Cfg().LOGNAME, mode);
    Say(PostingStatus(posting, args[1]));
  } else if (args.size() >= 4 && args[0] == "post") {
    std::string id = "<" + NextSequence() + "@" + Cfg().SYSNAME + ">";
    std::vector<std::string> lines = {
        "Path: " + ExpandTemplate("%H!%L"),
        "From: " + ExpandTemplate("%L@%H (%N)"),
        "Newsgroups: " + args[2],
        "Subject: " + args[3],
        "Message-ID: " + id,
        "Date: " + DateLine(),
        "",
    };
    for (size_t i = 4; i < args.size(); ++i) lines.push_back(args[i]);
    int count = 0;
    for (const std::string& line : lines) StoreLine(++count, line);
    if (!WriteBufferFile(args[1], count)) platform::Halt(0);
    posting = PostArticle(args[1], Cfg().LOGNAME, EntryMode::kExternalEditor);
    platform::DeleteFile(args[1]);
    Say(id);
    Say(PostingStatus(posting, args[1]));
  } else {
    ShowError("unknown command");
    platform::Halt(2);
  }
  platform::Halt(posting.Complete() ? 0 : 1);
}
