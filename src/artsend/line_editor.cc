#include "artsend/line_editor.h"

#include <string_view>

#include "artsend/external_editor.h"
#include "artsend/message_buffer.h"
#include "artsend/signature.h"
#include "artsend/temp_file.h"
#include "common/config.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "platform/exit_chain.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/files.h"
#include "platform/text_file.h"

uint8_t InputColour = kLightCyan;

namespace {

constexpr size_t kWrapColumn = 75;
constexpr uint8_t kCtrlA = 1, kCtrlD = 4, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kDelete = 127;

// Text that the next input line starts with: the word a wrap carried over,
// or the line that moving back returns to.
std::string carry_over;

void Echo(std::string_view text) { ColorWrite(0, 0, InputColour, 0, text, kNothing); }

void Rub(size_t count) {
  std::string rub;
  for (size_t i = 0; i < count; ++i) rub += "\b \b";
  if (!rub.empty()) platform::Write(rub);  // control characters: not drawn as glyphs
}

void WaitForEsc() {
  while (GetKey(255, 0) != kEsc) {}
}

// The line has reached the wrap column: what follows its last blank goes to
// the next line; a line without a blank keeps its first 75 characters and a
// hyphen.
std::string Wrap(std::string line) {
  size_t blank = line.rfind(' ');
  size_t keep = blank != std::string::npos ? blank + 1 : kWrapColumn;
  std::string rest = line.substr(std::min(keep, line.size()));
  Rub(rest.size());
  line.resize(std::min(keep, line.size()));
  if (blank == std::string::npos) {
    line += '-';
    Echo("-");
  }
  carry_over = rest;
  NewLine();
  return Cut(line, kMessageLineCapacity);
}

bool IsEnd(std::string_view input) { return input == ".s" || input == "."; }

void ShowTildeHelp() {
  for (const char* line : {"Tilde Escapes supported:", "~p  - print message buffer", "~v  - excape to editor", "",
                           ".ns - do not append signature"})
    ColorWrite(0, 0, kLightGrey, 0, line, kLineEnd);
}

void ShowContinue() {
  NewLine();
  ColorWrite(0, 0, kWhite, 0, "Continue...", kLineEnd);
  NewLine();
}

void PrintBuffer(int last) {
  NewLine();
  ColorWrite(0, 0, kWhite, 0, "Message Contains:", kLineEnd);
  for (int i = 1; i <= last; ++i) ColorWrite(0, 0, kLightGrey, 0, BufferLine(i), kLineEnd);
  ShowContinue();
}

// Hands buffer lines 1 to *last to the external editor and reads back what
// it left, at most m lines. Sets *again when the user wants the editor once
// more on a message that filled the buffer.
void EditorEscape(int m, int* last, bool* again) {
  if (!FileExists(config::EPATH)) {
    ShowError("No editor defined. Continue message...");
    return;
  }
  std::string path = NewTempFile(EditTempPath());
  if (path.empty()) return;
  if (!WriteBufferFile(path, *last)) {
    platform::DeleteFile(path);
    return;
  }
  RunExternalEditor(path);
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
    ColorWrite(0, 0, kLightRed, 0, "WARNING: ", kNothing);
    ColorWrite(0, 0, kWhite, 0, "Edited message too big. [T]runcate, [E]dit, [A]bort? ", kNothing);
    char answer = 0;
    while (answer != 'T' && answer != 'E' && answer != 'A') {
      uint8_t code = GetKey(255, 0);
      if (code == 0) {
        GetKey(255, 0);  // a cursor or function key: its scan code follows and answers nothing
        continue;
      }
      answer = UpperCase(std::string(1, static_cast<char>(code)))[0];
    }
    ColorWrite(0, 0, kLightGreen, 0, std::string(1, answer), kLineEnd);
    if (answer == 'A') platform::Halt(0);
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

void StartLineEditor() {
  StartupNote("Startup: <getmsg> Initialization");
  InputColour = kLightCyan;
}

void ClearCarryOverForTest() { carry_over.clear(); }

std::string EditLine() {
  std::string line;
  if (!carry_over.empty()) {
    line = carry_over;
    carry_over.clear();
    Echo(line);
  }
  for (;;) {
    uint8_t key = GetKey(255, 0);
    bool added = false;
    if (key == 0) {
      GetKey(255, 0);  // a cursor or function key: its scan code follows
    } else if (key == kCtrlA || key == kCtrlD) {
      if (line.empty()) return key == kCtrlA ? ".a" : ".s";
    } else if (key == kBackspace || key == kDelete) {
      if (line.empty()) return ".b";
      line.pop_back();
      Rub(1);
    } else if (key == kTab) {
      // Eight blanks, but the line never passes its 80 columns.
      std::string blanks(std::min<size_t>(8, kMessageLineCapacity - std::min(line.size(), kMessageLineCapacity)), ' ');
      line += blanks;
      Echo(blanks);
      added = true;
    } else if (key == kEsc) {
      Rub(line.size());
      line.clear();
    } else if (key == kEnter) {
      if (line.compare(0, 2, ".s") != 0 && line.compare(0, 2, ".S") != 0) NewLine();
      return line;
    } else if (key >= 32 && key <= 126) {
      line += static_cast<char>(key);
      Echo(std::string(1, static_cast<char>(key)));
      added = true;
    }
    // A key that adds text and brings the line to the wrap column or past
    // it (a Tab can jump over it) wraps the line.
    if (added && line.size() >= kWrapColumn) return Wrap(line);
  }
}

int EnterMessage(int first, int maximum) {
  const int m = maximum - 5;
  ColorWrite(0, 0, kWhite, 0, "Line Editor Message Entry. " + IntToText(m) + " lines maximum.", kLineEnd);
  MenuLine("<<< [^D/.s/.] on a new line to end message, [^A/.a] to abort >>>");
  NewLine();
  ClearLines(first + 1, m);
  carry_over.clear();
  bool signature = true;
  bool escape_again = false;
  int last = first;  // lines in use; the line being entered is last + 1
  int previous = 0;
  for (;;) {
    int line = last + 1;
    if (!escape_again) {
      if (line == m - 1 && previous != line) {
        ColorWrite(0, 0, kLightRed, 0, "2 more lines! (hit [ESC])", kNothing);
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
      input = EditLine();
    }
    if (input == ".b") {
      if (line > 1) {
        ColorWrite(0, 0, kYellow, 0, "Moving back one line. Hit [esc]", kNothing);
        WaitForEsc();
        ColorWrite(0, 0, kWhite, 0, "", kNothing);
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
      signature = false;
    } else if (input == ".a") {
      return 0;
    } else {
      StoreLine(line, input);
      last = line;
    }
  }
  if (ArticleSignature(EntryMode::kLineEditor, !signature) == SignatureSource::kLineEditorBlock)
    AddSignature(m, &last);
  return last;
}
