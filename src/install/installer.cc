#include "installer.h"

#include <cctype>
#include <cstdint>

#include "common/line_input.h"
#include "common/text.h"
#include "common/utf8.h"
#include "install/install_config.h"
#include "install/install_copy.h"
#include "install/install_screen.h"
#include "install/install_tree.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace install {

using common::LineInput;
using common::Utf8CharLength;

namespace {

constexpr size_t kTypedLineCapacity = 126;
// What a line may hold while it is typed: far more than a path may be, so
// that a longer path is refused whole, never cut as it is typed.
constexpr size_t kWholeLineColumns = 4096;
constexpr int64_t kSpaceNeeded = 1000000;
constexpr unsigned char kEnter = 13, kEscape = 27;

void Say(std::string_view text) { InstallWrite(text); }
void LineEnd() { InstallLineEnd(); }

// The next key of a single-key question, in capitals. A cursor or function
// key (0, then its scan code) gives 0: its scan code is read and thrown
// away, so that it never counts as the letter of the same code.
unsigned char UpperKey() {
  unsigned char key = platform::ReadKey();
  if (key == 0) {
    platform::ReadKey();
    return 0;
  }
  return static_cast<unsigned char>(std::toupper(key));
}

bool IsDirectory(const std::string& dos_path) {
  platform::FileInfo info;
  return platform::GetFileInfo(dos_path, &info) == 0 && info.is_directory;
}

// A drive's answer: one character (its first is the drive), perhaps with a
// ":" after it; anything longer is a path typed at the wrong question.
bool IsDriveAnswer(const std::string& answer) {
  return answer.size() <= 1 || (answer.size() == 2 && answer[1] == ':');
}

// Step 1: the drive and its free space. False when the installation ends.
bool AskDrive(InstallPaths* paths) {
  platform::TextColor(15);
  std::string answer;
  for (;;) {
    Say("Drive upon which to install DRELLO: ");
    answer = ReadTypedLine();
    LineEnd();
    if (IsDriveAnswer(answer)) break;
    // A path typed here is the base folder's answer, asked next.
    Say("A drive letter is asked for, such as C (the base folder comes next).");
    LineEnd();
  }
  char drive = answer.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
  bool valid = drive >= 'A' && drive <= 'Z';
  int64_t free = valid ? platform::DiskFree(drive) : -1;
  if (free < kSpaceNeeded) {
    Say("There is not enough space on drive " + (valid || drive > ' ' ? std::string(1, drive) : std::string()) +
        " for DRELLO");
    LineEnd();
    Say("Disk Space Available: " + std::to_string(free));
    LineEnd();
    LineEnd();
    return false;
  }
  paths->drive = drive;
  return true;
}

// Step 2: the base folder and its confirmation. False when the user says no.
bool AskBase(InstallPaths* paths) {
  Say("Base installation directory: ");
  std::string typed = ReadTypedLine();
  Say("Checking directory structure... ");
  // A path typed with its own drive letter keeps it.
  paths->base = WithDrive(paths->drive, typed);
  LineEnd();
  LineEnd();
  if (IsDirectory(paths->base)) {
    Say(paths->base + " already exists. DRELLO may be installed.");
    LineEnd();
    Say("Procede with installation? ");
    if (!AskInstallYesNo()) {
      LineEnd();
      LineEnd();
      return false;
    }
  }
  Say("Main Installation Path set at: \"" + paths->base + "\"");
  LineEnd();
  Say("Ok? ");
  if (!AskInstallYesNo()) return false;
  LineEnd();
  LineEnd();
  return true;
}

void ShowPaths(const InstallPaths& p) {
  Say("[B] Base Path: " + p.base);
  LineEnd();
  LineEnd();
  const std::pair<const char*, const std::string*> rows[] = {
      {"[S]     Spool: ", &p.spool}, {"[L]      Libs: ", &p.libs},    {"[O]   LogFile: ", &p.log_file},
      {"[I]    SigDir: ", &p.sig},   {"[N]      News: ", &p.news},    {"[P]    Public: ", &p.pub},
  };
  for (const auto& [label, path] : rows) {
    Say(label + *path);
    LineEnd();
  }
  LineEnd();
  Say("Letter to change, [ESC] to accept:   ");
}

}  // namespace

namespace {

// One line as typed, however long: whole characters and the editing keys of
// a line input; a cursor or function key types nothing.
std::string ReadWholeTypedLine() {
  LineInput line(kWholeLineColumns, [](std::string_view text) { Say(text); });
  for (;;) {
    platform::Key key = platform::ReadWholeKey();
    if (key.code() == kEnter) break;
    line.Edit(key);
  }
  LineEnd();
  return line.Text();
}

size_t Characters(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += Utf8CharLength(text, i)) ++count;
  return count;
}

}  // namespace

std::string ReadTypedLine() {
  for (;;) {
    std::string line = ReadWholeTypedLine();
    // A longer line is refused rather than cut: a cut path names another
    // folder. "|" separates the parts of the paths the programs build from
    // drello.cfg, so a path holding one could never be found again.
    if (Characters(line) > kTypedLineCapacity) {
      Say("Too long: at most " + std::to_string(kTypedLineCapacity) + " characters. Again: ");
    } else if (line.find('|') != std::string::npos) {
      Say("A path cannot hold \"|\". Again: ");
    } else {
      return TypedPath(line);
    }
  }
}

bool AskInstallYesNo() {
  unsigned char key;
  do key = UpperKey();
  while (key != 'Y' && key != 'N');
  Say(std::string(1, static_cast<char>(key)));
  LineEnd();
  return key == 'Y';
}

void RunPathMenu(InstallPaths* paths) {
  ApplyBaseRules(paths);
  DeriveFromBase(paths, Derive::kAll);
  for (;;) {
    ShowPaths(*paths);
    unsigned char key;
    const std::string keys = "BILNOPS";
    do key = UpperKey();
    while (key != kEscape && keys.find(static_cast<char>(key)) == std::string::npos);
    LineEnd();
    if (key == kEscape) return;
    struct Entry {
      char key;
      const char* prompt;
      std::string* path;
    };
    const Entry entries[] = {
        {'B', "Base Path: ", &paths->base},      {'S', "Spool: ", &paths->spool},
        {'L', "Libs: ", &paths->libs},           {'O', "LogFile: ", &paths->log_file},
        {'I', "Sig Path: ", &paths->sig},        {'N', "News Path: ", &paths->news},
        {'P', "Public Directory: ", &paths->pub},
    };
    for (const Entry& e : entries) {
      if (e.key != key) continue;
      Say(e.prompt);
      // Enter alone keeps the path as it was.
      std::string typed = ReadTypedLine();
      if (!typed.empty()) *e.path = typed;
    }
    if (key == 'B') {
      ApplyBaseRules(paths);
      DeriveFromBase(paths, Derive::kWithoutPublic);
    }
  }
}

bool RunInstaller() {
  DrawInstallScreen();
  InstallPaths paths;
  if (!AskDrive(&paths)) return false;
  if (!AskBase(&paths)) return false;
  RunPathMenu(&paths);
  LineEnd();
  paths.base = WithoutTrailingSeparators(paths.base);
  if (!MakeInstallTree(paths)) return false;
  const int failures = MakeInstallCopies(paths, platform::ProgramDirectory(), DataFolder());
  LineEnd();
  LineEnd();
  bool keep = false;
  {
    platform::FileInfo info;
    keep = platform::GetFileInfo(InstallConfigPath(paths), &info) == 0;
  }
  if (keep) {
    Say("Installation complete. Keeping the site's own DRELLO.CFG file.");
  } else {
    Say("Installation complete. Creating DRELLO.CFG file...");
  }
  LineEnd();
  LineEnd();
  if (!keep && !WriteInstallConfig(paths)) return false;
  ShowFinalScreen(paths, failures);
  return failures == 0;
}

}  // namespace install
