#include "install/install_screen.h"

#include <algorithm>
#include <string>

#include "install/install_config.h"
#include "platform/environment.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr unsigned char kBoxAttribute = 31;   // white on blue
constexpr unsigned char kEdgeAttribute = 27;  // light cyan on blue
constexpr int kWindowTop = 5;

bool blue_screen = false;

void PutRow(int y, const std::string& cells) {
  for (size_t i = 0; i < cells.size(); ++i)
    platform::PutCell(3 + static_cast<int>(i), y, static_cast<unsigned char>(cells[i]), kBoxAttribute);
}

void Line(const std::string& text) {
  InstallWrite(text);
  InstallLineEnd();
}

}  // namespace

void DrawInstallScreen() {
  platform::Delay(2000);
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
  blue_screen = true;
}

void InstallWrite(std::string_view text) {
  if (!blue_screen || !platform::ScreenIsTerminal()) return platform::Write(text);
  constexpr int kWindowWidth = 78;
  while (!text.empty()) {
    int room = kWindowWidth - platform::WhereX() + 1;
    if (room <= 0) {
      InstallLineEnd();
      continue;
    }
    size_t part = std::min(text.size(), static_cast<size_t>(room));
    platform::Write(text.substr(0, part));
    text.remove_prefix(part);
    if (!text.empty()) InstallLineEnd();
  }
}

void InstallLineEnd() {
  platform::WriteLineEnd();
  if (blue_screen) platform::PutCell(1, platform::WhereY() + kWindowTop - 1, 186, kEdgeAttribute);
}

std::string PortZeroDevice() {
  std::string device = platform::GetEnv("DRELLO_PORT_0");
  return device.empty() ? "/dev/ttyS0" : device;
}

void ShowFinalScreen(const InstallPaths& paths) {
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
  for (const char* file : {"/uucp/l.sys", "/news/active", "/news/dist", "/news/modrecdg", "/news/sys",
                           "/news/batcher.cfg"})
    Line(libs + file);
  Line("");
  Line("The modem port (port;0 in drello.cfg) is the serial device " + PortZeroDevice() + ".");
  Line("Make sure you may use it: your user must be in the group dialout.");
  Line("");
}
