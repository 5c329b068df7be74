#include "artsend/line_editor.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "artsend/external_editor.h"
#include "artsend/message_buffer.h"
#include "artsend/signature.h"
#include "artsend/temp_file.h"
#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/line_input.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/utf8.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/files.h"
#include "platform/text_file.h"

namespace artsend {

using common::Cfg;
using common::ColorWrite;
using common::CutColumns;
using common::EchoIn;
using common::FdAssign;
using common::FdClose;
using common::FdReset;
using common::FileExists;
using common::GetKey;
using common::IntToText;
using common::LineInput;
using common::MenuLine;
using common::NewLine;
using common::ShowError;
using common::ShowRecoveredError;
using common::UpperCase;
using common::kAtCursor;
using common::kBlack;
using common::kLightCyan;
using common::kLightGreen;
using common::kLightGrey;
using common::kLightRed;
using common::kLineEnd;
using common::kNoEcho;
using common::kNothing;
using common::kWhite;
using common::kYellow;

namespace {

constexpr size_t kWrapColumn = 75;
constexpr uint8_t kCtrlA = 1, kCtrlD = 4, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kDelete = 127;

// The state that an Edit at "Send, Edit, Abort: " goes on from, and that
// the end of the program finds when entry is cut short.
int body_end = 0;             // the last body line of the latest entry (before its signature)
bool signature_wanted = true;  // no ".ns" given
int lines_in_use = -1;         // while entry runs: the buffer lines in use; -1 otherwise

void Echo(std::string_view text) { ColorWrite(kAtCursor, kAtCursor, InputColour, kBlack, text, kNothing); }

void Rub(size_t count) {
  std::string rub;
  for (size_t i = 0; i < count; ++i) rub += "\b \b";
  if (!rub.empty()) platform::Write(rub);  // control characters: not drawn as glyphs
}

void WaitForEsc() {
  for (;;) {
    platform::Key key = platform::ReadWholeKey();
    if (key.code() == kEsc) return;
  }
}

// The line has reached the wrap column: what follows its last blank goes to
// the next line; a line without a blank keeps what fits in 75 columns and a
// hyphen. Whole characters move, so no character is ever split.
std::string Wrap(LineInput& input, std::string* carry_over) {
  input.ToEnd();
  const std::vector<std::string>& chars = input.Chars();
  size_t keep = chars.size();
  bool blank = false;
  for (size_t i = chars.size(); i-- > 0;) {
    if (chars[i] == " ") {
      keep = i + 1;
      blank = true;
      break;
    }
  }
  if (!blank) {
    size_t columns = 0;
    keep = 0;
    while (keep < chars.size() && columns + static_cast<size_t>(input.Width(keep)) <= kWrapColumn)
      columns += static_cast<size_t>(input.Width(keep++));
  }
  *carry_over = input.TakeLast(chars.size() - keep);
  std::string line = input.Text();
  if (!blank) {
    line += '-';
    Echo("-");
  }
  NewLine();
  return CutColumns(line, kMessageLineCapacity);
}

bool IsEnd(std::string_view input) { return input == ".s" || input == "."; }

void ShowTildeHelp() {
  for (const char* line : {"Tilde Escapes supported:", "~p  - print message buffer", "~v  - excape to editor", "",
                           ".ns - do not append signature"})
    ColorWrite(kAtCursor, kAtCursor, kLightGrey, kBlack, line, kLineEnd);
}

void ShowContinue() {
  NewLine();
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Continue...", kLineEnd);
  NewLine();
}

void PrintBuffer(int last) {
  NewLine();
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Message Contains:", kLineEnd);
  for (int i = 1; i <= last; ++i) ColorWrite(kAtCursor, kAtCursor, kLightGrey, kBlack, BufferLine(i), kLineEnd);
  ShowContinue();
}

// Hands buffer lines 1 to *last to the external editor and reads back what
// it left, at most m lines. Sets *again when the user wants the editor once
// more on a message that filled the buffer.
void EditorEscape(int m, int* last, bool* again) {
  if (!FileExists(Cfg().EPATH)) {
    ShowRecoveredError("No editor defined. Continue message...");
    return;
  }
  // An editor reads its keys from the terminal: on other input it cannot be
  // driven (vi gives up on it).
  if (!platform::InputIsTerminal()) {
    ShowRecoveredError("The editor needs a terminal. Continue message...");
    return;
  }
  std::string path = NewTempFile(EditTempPath());
  if (path.empty()) return;
  if (!WriteBufferFile(path, *last)) {
    platform::DeleteFile(path);
    return;
  }
  int status = 0;
  if (RunExternalEditor(path, &status) == 0 && status != 0) {
    // A failed editor (vi's :cq) leaves the message as it was.
    ShowError("Editor ended with status " + IntToText(status));
    int error = platform::DeleteFile(path);
    if (error != 0) platform::RunError(error, path);
    return;
  }
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) {
    platform::DeleteFile(path);
    return;
  }
  int read = 0;
  while (read < m && !platform::TextEof(f)) {
    std::string line;
    platform::TextReadLine(f, &line, kMessageLineCapacity);
    StoreLine(++read, line);
  }
  *last = read;
  FdClose(f);
  if (read == m) {
    NewLine();
    ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "WARNING: ", kNothing);
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Edited message too big. [T]runcate, [E]dit, [A]bort? ", kNothing);
    char answer = 0;
    while (answer != 'T' && answer != 'E' && answer != 'A') {
      uint8_t code = GetKey(kNoEcho, kNothing);
      if (code == 0) {
        GetKey(kNoEcho, kNothing);  // a cursor or function key: its scan code follows and answers nothing
        continue;
      }
      answer = UpperCase(std::string(1, static_cast<char>(code)))[0];
    }
    ColorWrite(kAtCursor, kAtCursor, kLightGreen, kBlack, std::string(1, answer), kLineEnd);
    if (answer == 'A') platform::Halt(platform::kExitNotDone);
    if (answer == 'E') *again = true;
  } else {
    ShowContinue();
  }
  int error = platform::DeleteFile(path);
  if (error != 0) platform::RunError(error, path);
}

void AddSignature(int m, int* last) {
  std::string path = SignaturePath();
  if (!FileExists(path)) return;
  StoreLine(++*last, "---");
  platform::TextFile f;
  FdAssign(f, path);
  if (!FdReset(f)) return;
  while (*last < m && !platform::TextEof(f)) {
    std::string line;
    platform::TextReadLine(f, &line, kMessageLineCapacity);
    StoreLine(++*last, line);
  }
  FdClose(f);
}

}  // namespace

std::string EditLine(std::string* carry_over) {
  LineInput input(kMessageLineCapacity, EchoIn(InputColour));
  if (!carry_over->empty()) {
    std::string start;
    start.swap(*carry_over);
    input.Start(start);
  }
  for (;;) {
    platform::Key key = platform::ReadWholeKey();
    uint8_t code = key.code();
    bool added = false;
    if (code == kCtrlA || code == kCtrlD) {
      if (input.Empty()) return code == kCtrlA ? ".a" : ".s";
    } else if ((code == kBackspace || code == kDelete) && input.Empty()) {
      return ".b";
    } else if (code == kTab) {
      // Eight blanks, but the line never passes its 80 columns.
      for (int i = 0; i < 8; ++i) added = input.Insert(" ") || added;
    } else if (code == kEnter) {
      std::string line = input.Text();
      if (line.compare(0, 2, ".s") != 0 && line.compare(0, 2, ".S") != 0) NewLine();
      return line;
    } else {
      // Characters, and the keys that edit within the line; a cursor or
      // function key types nothing.
      added = input.Edit(key) == LineInput::Result::kInserted;
    }
    // A key that adds text and brings the line to the wrap column or past
    // it (a Tab or a wide character can jump over it) wraps the line.
    if (added && input.Columns() >= kWrapColumn) return Wrap(input, carry_over);
  }
}

namespace {

// Entry after buffer line start_last (the header block, or the body of an
// earlier entry).
int RunEntry(int first, int maximum, int start_last) {
  const int m = maximum - 5;
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Line Editor Message Entry. " + IntToText(m) + " lines maximum.", kLineEnd);
  MenuLine("<<< [^D/.s/.] on a new line to end message, [^A/.a] to abort >>>");
  NewLine();
  ClearLines(std::max(first, start_last) + 1, m);
  // Text that the next input line starts with: the word a wrap carried
  // over, or the line that moving back returns to.
  std::string carry_over;
  bool escape_again = false;
  int last = start_last;  // lines in use; the line being entered is last + 1
  int previous = 0;
  lines_in_use = last;
  for (;;) {
    lines_in_use = last;
    int line = last + 1;
    if (!escape_again) {
      if (line == m - 1 && previous != line) {
        ColorWrite(kAtCursor, kAtCursor, kLightRed, kBlack, "2 more lines! (hit [ESC])", kNothing);
        WaitForEsc();
        Rub(25);
      }
      if (line > m) break;  // the buffer is full
    }
    previous = line;
    std::string input;
    if (escape_again) {
      input = "~v";
      escape_again = false;
    } else {
      input = EditLine(&carry_over);
    }
    if (input == ".b") {
      if (line > 1) {
        ColorWrite(kAtCursor, kAtCursor, kYellow, kBlack, "Moving back one line. Hit [esc]", kNothing);
        WaitForEsc();
        ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "", kNothing);
        platform::Write("\r" + std::string(32, ' ') + "\r");
        platform::ClrEol();
        carry_over = BufferLine(line - 1);
        last = line - 2;
      }
    } else if (input.size() == 2 && input[0] == '~') {
      char escape = input[1];
      if (escape == '?') ShowTildeHelp();
      else if (escape == 'p' || escape == 'P') PrintBuffer(last);
      else if (escape == 'v' || escape == 'V') EditorEscape(m, &last, &escape_again);
    } else if (IsEnd(input)) {
      break;
    } else if (input == ".ns") {
      signature_wanted = false;
    } else if (input == ".a") {
      body_end = last;
      lines_in_use = -1;
      return 0;
    } else {
      StoreLine(line, input);
      last = line;
    }
  }
  body_end = last;
  if (ArticleSignature(EntryMode::kLineEditor, !signature_wanted) == SignatureSource::kLineEditorBlock)
    AddSignature(m, &last);
  lines_in_use = -1;
  return last;
}

}  // namespace

int EnterMessage(int first, int maximum) {
  signature_wanted = true;
  return RunEntry(first, maximum, first);
}

int ContinueMessage(int first, int maximum) { return RunEntry(first, maximum, std::max(first, body_end)); }

int LastBodyLine() { return body_end; }

int LinesInUseDuringEntry() { return lines_in_use; }

}  // namespace artsend
