#include "artsend/message_entry.h"

#include "artsend/external_editor.h"
#include "artsend/file_article.h"
#include "artsend/line_editor.h"
#include "artsend/message_buffer.h"
#include "artsend/signature.h"
#include "artsend/temp_file.h"
#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/template.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/files.h"

namespace {

constexpr int kMaximumLines = 200;

// Writes the header block (and a follow-up's quotation) as the temporary
// file and runs the external editor on it. False when the article is not
// to go on to the Send question.
bool ExternalEditorPass(int header_lines, std::string* answered_path, const std::string& temp_path) {
  NewLine();
  platform::TextFile f;
  if (!CreatePrivateFile(f, temp_path)) return false;
  for (int i = 1; i <= header_lines; ++i) platform::TextWriteLine(f, BufferLine(i));
  if (!answered_path->empty() && !WriteQuotation(f, *answered_path)) {
    FdClose(f);
    return false;
  }
  if (!FdClose(f)) return false;
  answered_path->clear();  // an Edit gets no second quotation
  int code = RunExternalEditor(temp_path);
  if (code != 0) {
    std::string text = EditorErrorText(code);
    if (!text.empty()) ShowError(text);
    return false;
  }
  if (!FileExists(temp_path)) {
    NewLine();
    ColorWrite(0, 0, kWhite, 0, "No message file. Post aborted.", kLineEnd);
    return false;
  }
  return true;
}

char AskSendEditAbort() {
  NewLine();
  ColorWrite(0, 0, kLightGreen, 0, "Send, Edit, Abort: ", kNothing);
  for (;;) {
    uint8_t code = GetKey(255, 0);
    if (code == 0) {
      GetKey(255, 0);  // a cursor or function key: its scan code follows and answers nothing
      continue;
    }
    char key = UpperCase(std::string(1, static_cast<char>(code)))[0];
    if (key == 'S' || key == 'E' || key == 'A') return key;
  }
}

}  // namespace

bool WriteQuotation(platform::TextFile& out, std::string_view answered_path) {
  platform::TextFile in;
  FdAssign(in, answered_path);
  if (!FdReset(in)) return false;
  platform::TextWriteLine(out, ExpandTemplate(config::ATTRIBUTION));
  bool in_body = false;
  while (!platform::TextEof(in)) {
    std::string line;
    platform::TextReadLine(in, &line, kTextCapacity);
    if (in_body) {
      platform::TextWriteLine(out, Cut(">" + line, kTextCapacity));
    } else if (line.empty()) {
      in_body = true;
    }
  }
  return FdClose(in);
}

void EnterAndSend(int header_lines, std::string answered_path, bool line_editor, const std::string& temp_prefix) {
  // This run's own temporary file, made when the article is first written
  // and used again by every Edit.
  std::string temp_path;
  for (;;) {
    if (line_editor) {
      if (temp_path.empty()) temp_path = NewTempFile(temp_prefix);
      if (temp_path.empty()) return;
      int count = EnterMessage(header_lines, kMaximumLines);
      if (count == 0) return;
      if (!WriteBufferFile(temp_path, count)) return;
    } else {
      if (temp_path.empty()) temp_path = NewTempFile(temp_prefix);
      if (temp_path.empty() || !ExternalEditorPass(header_lines, &answered_path, temp_path)) return;
    }
    char answer = AskSendEditAbort();
    if (answer == 'A') return;  // the temporary file stays
    if (answer == 'S') break;
  }
  ColorWrite(0, 0, kLightCyan, 0, "Posting article...", kNothing);
  // Once filing has begun it is finished: a Ctrl-C or a termination signal
  // takes effect afterwards, so no group is left raised without its
  // article, and the temporary file goes only once every copy is stored.
  // An article that went into no group at all (its groups do not exist, or
  // it names none) is not lost: its temporary file stays.
  platform::HoldBreaks();
  std::string status = FileArticle(temp_path, config::LOGNAME,
                                    line_editor ? EntryMode::kLineEditor : EntryMode::kExternalEditor);
  if (status.rfind("Posted: ", 0) == 0) {
    int error = platform::DeleteFile(temp_path);
    if (error != 0) platform::RunError(error, temp_path);
  }
  platform::ReleaseBreaks();
  ColorWrite(0, 0, kYellow, 0, status, kLineEnd);
  NewLine();
}
