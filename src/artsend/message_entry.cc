#include "artsend/message_entry.h"

#include "artsend/external_editor.h"
#include "artsend/file_article.h"
#include "artsend/line_editor.h"
#include "artsend/message_buffer.h"
#include "artsend/outgoing.h"
#include "artsend/signature.h"
#include "artsend/temp_file.h"
#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/utf8.h"
#include "news/template.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace artsend {

using common::Cfg;
using common::ColorWrite;
using common::CutBytes;
using common::FdAssign;
using common::FdClose;
using common::FdReset;
using common::FileExists;
using common::GetKey;
using common::IntToText;
using common::NewLine;
using common::ShowError;
using common::ShowWarning;
using common::TrimBlanks;
using common::UpperCase;
using common::kAtCursor;
using common::kBlack;
using common::kLightCyan;
using common::kLightGreen;
using common::kLineEnd;
using common::kNoEcho;
using common::kNothing;
using common::kTextCapacity;
using common::kWhite;
using common::kYellow;
using news::ExpandTemplate;

namespace {

constexpr int kMaximumLines = 200;

// The article of this run while it is written, for the end of the program:
// text that was written is kept (and the user told where), a temporary file
// without text is removed.
struct Draft {
  std::string temp_path;       // empty until the file is made
  bool line_editor = true;
  int header_lines = 0;
  std::string written_body;    // what artsend itself put below the header block (a quotation)
  bool posted = false;
};

Draft draft;

bool BlankLine(const std::string& line) { return TrimBlanks(line).empty(); }

// True when buffer lines after the header block up to last hold text.
bool BufferHasText(int last) {
  for (int i = draft.header_lines + 1; i <= last; ++i)
    if (!BlankLine(BufferLine(i))) return true;
  return false;
}

// The body of the article file (every line after the first empty one), each
// line ended by LF; false when the file cannot be read.
bool ReadBody(const std::string& path, std::string* body) {
  platform::TextFile f;
  FdAssign(f, path);
  if (platform::TextReset(f) != 0) return false;
  bool in_body = false;
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, 1 << 20);
    if (in_body) *body += line + "\n";
    else if (line.empty()) in_body = true;
  }
  platform::TextClose(f);
  return true;
}

// Whether the article holds text of the user's: in the line editor a body
// line that is not blank; in the external editor a body that is not blank
// and not just what artsend wrote into the file itself. A file that cannot
// be read counts as text: what cannot be looked at is never removed.
bool ArticleHasText() {
  if (draft.line_editor) return BufferHasText(LastBodyLine());
  std::string body;
  if (!ReadBody(draft.temp_path, &body)) return true;
  if (body == draft.written_body) return false;
  for (char c : body)
    if (static_cast<unsigned char>(c) > ' ') return true;
  return false;
}

void SayKept() {
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Your article is kept in " + platform::ExistingHostPath(draft.temp_path), kLineEnd);
}

// The exit step: whatever ended the run (Abort, a failed filing, Ctrl-C, the
// end of the input), text the user wrote stays in the temporary file and
// one line says where; a temporary file without such text goes.
void SettleDraft() {
  if (draft.temp_path.empty() || draft.posted) return;
  int in_entry = LinesInUseDuringEntry();
  if (in_entry >= 0 && BufferHasText(in_entry)) {
    // Cut short while the line editor ran: the lines entered so far.
    if (WriteBufferFile(draft.temp_path, in_entry)) SayKept();
    return;
  }
  if (!FileExists(draft.temp_path)) return;
  if (in_entry < 0 && ArticleHasText()) {
    SayKept();
  } else {
    platform::DeleteFile(draft.temp_path);
  }
}

// Writes the header block (and a follow-up's quotation) as the temporary
// file, the first time; every pass runs the external editor on the file as
// it is. False when the article is not to go on to the Send question.
bool ExternalEditorPass(int header_lines, std::string* answered_path, const std::string& temp_path, bool first) {
  NewLine();
  if (first) {
    platform::TextFile f;
    if (!CreatePrivateFile(f, temp_path)) return false;
    for (int i = 1; i <= header_lines; ++i) platform::TextWriteLine(f, BufferLine(i));
    if (!answered_path->empty() && !WriteQuotation(f, *answered_path)) {
      FdClose(f);
      return false;
    }
    if (!FdClose(f)) return false;
    answered_path->clear();  // an Edit gets no second quotation
    ReadBody(temp_path, &draft.written_body);
  } else if (!FileExists(temp_path)) {
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "No message file. Post aborted.", kLineEnd);
    return false;
  }
  int status = 0;
  int code = RunExternalEditor(temp_path, &status);
  if (code != 0) {
    std::string text = EditorErrorText(code);
    if (!text.empty()) ShowError(text);
    return false;
  }
  if (status != 0) {
    // vi's :cq, a crash: what the editor left is not what the user meant
    // to post.
    ShowError("Editor ended with status " + IntToText(status));
    return false;
  }
  if (!FileExists(temp_path)) {
    NewLine();
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "No message file. Post aborted.", kLineEnd);
    return false;
  }
  return true;
}

// "Send, Edit, Abort: " until one of the three; Send is refused while the
// article has no text.
char AskSendEditAbort() {
  NewLine();
  ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, "Send, Edit, Abort: ", kNothing);
  for (;;) {
    uint8_t code = GetKey(kNoEcho, kNothing);
    if (code == 0) {
      GetKey(kNoEcho, kNothing);  // a cursor or function key: its scan code follows and answers nothing
      continue;
    }
    char key = UpperCase(std::string(1, static_cast<char>(code)))[0];
    if (key == 'S' && !ArticleHasText()) {
      NewLine();
      ShowWarning("The article has no text.");
      NewLine();
      ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, "Send, Edit, Abort: ", kNothing);
      continue;
    }
    if (key == 'S' || key == 'E' || key == 'A') return key;
  }
}

}  // namespace

bool WriteQuotation(platform::TextFile& out, std::string_view answered_path) {
  platform::TextFile in;
  FdAssign(in, answered_path);
  if (!FdReset(in)) return false;
  platform::TextWriteLine(out, ExpandTemplate(Cfg().ATTRIBUTION));
  bool in_body = false;
  while (!platform::TextEof(in)) {
    std::string line;
    platform::TextReadLine(in, &line, kTextCapacity);
    if (in_body) {
      platform::TextWriteLine(out, CutBytes(">" + line, kTextCapacity));  // never half a character
    } else if (line.empty()) {
      in_body = true;
    }
  }
  return FdClose(in);
}

bool EnterAndSend(int header_lines, std::string answered_path, bool line_editor, const std::string& temp_prefix,
                  const std::string& references) {
  draft = Draft();
  draft.line_editor = line_editor;
  draft.header_lines = header_lines;
  platform::AddExitStep(SettleDraft);
  // This run's own temporary file, made when the article is first written
  // and used again by every Edit.
  draft.temp_path = NewTempFile(temp_prefix);
  const std::string& temp_path = draft.temp_path;
  if (temp_path.empty()) return false;
  bool first = true;
  for (;;) {
    if (line_editor) {
      // An Edit goes on with the body written before.
      int count = first ? EnterMessage(header_lines, kMaximumLines) : ContinueMessage(header_lines, kMaximumLines);
      if (count == 0) {
        // Aborted: text already written is kept in the file.
        if (BufferHasText(LastBodyLine())) WriteBufferFile(temp_path, LastBodyLine());
        return false;
      }
      if (!WriteBufferFile(temp_path, count)) return false;
    } else {
      if (!ExternalEditorPass(header_lines, &answered_path, temp_path, first)) return false;
    }
    first = false;
    char answer = AskSendEditAbort();
    if (answer == 'A') {
      NewLine();
      return false;  // the temporary file stays when it holds text
    }
    if (answer == 'S') break;
  }
  ColorWrite(kAtCursor, kAtCursor, kLightCyan, kBlack, "Posting article...", kNothing);
  // Once filing has begun it is finished: a Ctrl-C or a termination signal
  // takes effect afterwards, so no group is left raised without its
  // article, and the temporary file goes only once every copy is stored.
  // An article that went into no group at all (its groups do not exist, or
  // it names none) is not lost: its temporary file stays.
  platform::HoldBreaks();
  EntryMode mode = line_editor ? EntryMode::kLineEditor : EntryMode::kExternalEditor;
  Posting posting;
  std::string status;
  if (PrepareForFiling(temp_path, references, mode)) {
    posting = PostArticle(temp_path, Cfg().LOGNAME, mode);
    status = PostingStatus(posting, temp_path);
  }
  if (posting.Stored()) {
    int error = platform::DeleteFile(temp_path);
    if (error != 0) platform::RunError(error, temp_path);
    draft.posted = true;
  }
  platform::ReleaseBreaks();
  ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, status, kLineEnd);
  NewLine();
  return posting.Complete();
}

}  // namespace artsend
