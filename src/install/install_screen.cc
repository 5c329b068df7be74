#include "install/install_screen.h"

#include <algorithm>
#include <deque>
#include <string>

#include "install/install_config.h"
#include "platform/environment.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace install {

namespace {

constexpr unsigned char kBoxAttribute = 31;   // white on blue
constexpr unsigned char kEdgeAttribute = 27;  // light cyan on blue
constexpr int kWindowTop = 5;
constexpr int kWindowRows = 25 - kWindowTop + 1;
constexpr int kWindowWidth = 78;

bool blue_screen = false;

// What the window shows, row by row, so that it can be drawn again after a
// stop or a resize: the rows written whole, and the row being written.
struct Transcript {
  std::deque<std::string> rows;
  std::string current;
};

Transcript& Shown() {
  static Transcript transcript;
  return transcript;
}

void PutRow(int y, const std::string& cells) {
  for (size_t i = 0; i < cells.size(); ++i)
    platform::PutCell(3 + static_cast<int>(i), y, static_cast<unsigned char>(cells[i]), kBoxAttribute);
}

void Line(const std::string& text) {
  InstallWrite(text);
  InstallLineEnd();
}

void DrawFrame() {
  platform::Window(1, 1, 80, 25);
  platform::TextColor(11);
  platform::TextBackground(1);
  platform::ClrScr();
  platform::Window(3, 5, 80, 25);
  const std::string rule(75, static_cast<char>(196));
  PutRow(1, std::string(1, static_cast<char>(218)) + rule + static_cast<char>(191));
  PutRow(2, std::string(1, static_cast<char>(179)) + " DRELLO Verion 1.1 Release 5" + std::string(27, ' ') +
                "Installation System " + static_cast<char>(179));
  PutRow(3, std::string(1, static_cast<char>(192)) + rule + static_cast<char>(217));
  for (int y = 1; y <= 25; ++y) platform::PutCell(1, y, 186, kEdgeAttribute);
}

// The blue screen drawn whole again, with the window's rows as they were.
void RedrawInstallScreen() {
  if (!blue_screen) return;
  const int fg = platform::CurrentForeground(), bg = platform::CurrentBackground();
  DrawFrame();
  platform::TextColor(fg);
  platform::TextBackground(bg);
  const Transcript& t = Shown();
  for (const std::string& row : t.rows) {
    platform::Write(row);
    platform::WriteLineEnd();
    platform::PutCell(1, platform::WhereY() + kWindowTop - 1, 186, kEdgeAttribute);
  }
  platform::Write(t.current);
}

// Keeps a piece of text written on the window's current row.
void Keep(std::string_view text) {
  if (blue_screen) Shown().current.append(text);
}

void WritePiece(std::string_view text) {
  platform::Write(text);
  Keep(text);
}

}  // namespace

void DrawInstallScreen() {
  platform::Delay(2000);
  DrawFrame();
  Shown() = Transcript();
  blue_screen = true;
  platform::SetRedrawStep(RedrawInstallScreen);
}

void InstallWrite(std::string_view text) {
  if (!blue_screen || !platform::ScreenIsTerminal()) return platform::Write(text);
  while (!text.empty()) {
    const int column = platform::WhereX();
    const size_t room = column > kWindowWidth ? 0 : static_cast<size_t>(kWindowWidth - column + 1);
    if (text.size() <= room) {
      WritePiece(text);
      return;
    }
    // The text goes on on the next row, broken at the last blank that fits,
    // so that no word is cut in two ("FAILED." stays whole); a word longer
    // than a whole row is cut where the row ends.
    size_t blank = text.substr(0, room + 1).rfind(' ');
    if (blank != std::string_view::npos && blank > 0) {
      WritePiece(text.substr(0, blank));
      text.remove_prefix(blank + 1);
    } else if (column > 1 && text.find(' ') != 0) {
      size_t word = text.find(' ');
      if (word == std::string_view::npos) word = text.size();
      if (word > static_cast<size_t>(kWindowWidth)) {
        WritePiece(text.substr(0, room));
        text.remove_prefix(room);
      }
    } else {
      WritePiece(text.substr(0, room));
      text.remove_prefix(room);
    }
    InstallLineEnd();
  }
}

void InstallLineEnd() {
  platform::WriteLineEnd();
  if (!blue_screen) return;
  platform::PutCell(1, platform::WhereY() + kWindowTop - 1, 186, kEdgeAttribute);
  Transcript& t = Shown();
  t.rows.push_back(std::move(t.current));
  t.current.clear();
  if (t.rows.size() > static_cast<size_t>(kWindowRows - 1)) t.rows.pop_front();
}

std::string PortZeroDevice() {
  std::string device = platform::GetEnv("DRELLO_PORT_0");
  return device.empty() ? "/dev/ttyS0" : device;
}

std::string FailedCopies(int failures) {
  return std::to_string(failures) + (failures == 1 ? " file" : " files") + " could not be copied";
}

void ShowFinalScreen(const InstallPaths& paths, int failures) {
  // On a terminal the closing screen clears the copies' lines: their
  // failures are read first.
  const bool clears = platform::ScreenIsTerminal();
  if (failures > 0 && clears) {
    InstallWrite(FailedCopies(failures) + "; see above. Press a key to go on.");
    platform::ReadKey();
    InstallLineEnd();
  }
  platform::Delay(2000);
  blue_screen = false;
  platform::Window(1, 1, 80, 25);
  platform::TextBackground(0);
  platform::TextColor(15);
  platform::ClrScr();
  Line("Installation of DRELLO 1.1 Release 5 Complete.");
  Line("");
  Line("Edit the following files to your specific configuration:");
  Line("");
  Line(InstallConfigPath(paths));
  const std::string libs = HostPathOf(paths.libs);
  // dist is copied too, but nothing reads it: the user is not sent to edit
  // it. batcher.cfg holds the limits the batch sender sends each
  // neighbour's batches with.
  for (const char* file : {"/uucp/l.sys", "/news/active", "/news/modrecdg", "/news/sys", "/news/batcher.cfg"})
    Line(libs + file);
  Line("");
  Line("The modem port (port;0 in drello.cfg) is the serial device " + PortZeroDevice() + ".");
  Line("Make sure you may use it: your user must be in the group dialout.");
  Line("");
  if (failures > 0) {
    Line(FailedCopies(failures) + (clears ? "." : "; see above."));
    Line("");
  }
}

}  // namespace install
