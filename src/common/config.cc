#include "common/config.h"

#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"

namespace {

// Lines are read whole, so that a path value keeps its whole length.
constexpr size_t kConfigLineCapacity = 1 << 20;

int start_foreground = 7, start_background = 0;

void ConfigExit() {
  platform::TextColor(start_foreground);
  platform::TextBackground(start_background);
}

void SetDefaults() {
  using namespace config;
  SYSNAME = LOGNAME = USER = HANDLE = ORGANIZATION = "";
  SPOOL = LIBDIR = SIGDIR = NEWS = LOGFILE = "";
  SMARTHOST = "@@@";
  NEWSFROM = "%L@%H (%N)";
  MAILFROM = "%L@%H (%N)";
  ATTRIBUTION = "In article %i, %f writes:";
  FIRSTLINE = "Article %a in %C:";
  AUTOSIG = true;
  RAMDISK = SERVERALIAS = ' ';
  PORT = 0;
  PortGiven = false;
  TIMEOUT = 30;
  OINIT = IINIT = ENAME = EPATH = "";
}

void NotFoundScreen() {
  platform::Window(1, 1, 80, 25);
  platform::TextColor(kLightGreen);
  platform::TextBackground(kBlack);
  ClearScreen();
  const char* lines[] = {
      "No \"drello.cfg\" file could be found. Please either:",
      "",
      " Create one",
      " Move it into the PATH",
      " Create an \"DRELLO\" environment variable with the path to \"drello.cfg\"",
      "",
  };
  for (const char* line : lines) ColorWrite(0, 0, 0, 0, line, kLineEnd);
}

// One check of the table: the message in the current colour, then the end.
[[noreturn]] void Fail(std::string_view message, int code) {
  ColorWrite(0, 0, 0, 0, message, kLineEnd);
  platform::Halt(code);
}

}  // namespace

void ApplyConfigLine(std::string_view whole_line) {
  using namespace config;
  // A line is read as a text of 255 characters; only a path keeps the whole
  // rest of its line, as a cut path would name another file.
  std::string_view line = whole_line.substr(0, kTextCapacity);
  size_t semi = line.find(';');
  if (semi == std::string_view::npos) return;
  std::string key = UpperCase(line.substr(0, semi));
  std::string_view value = line.substr(semi + 1);
  auto path = [&] { return std::string(whole_line.substr(semi + 1)); };
  auto text = [&] { return Cut(value, kTextCapacity); };
  auto first = [&](char fallback) { return value.empty() ? fallback : value[0]; };
  if (key == "SYSNAME") SYSNAME = text();
  else if (key == "LOGNAME") LOGNAME = text();
  else if (key == "USER") { if (USER.empty()) USER = text(); }
  else if (key == "HANDLE") { if (HANDLE.empty()) HANDLE = text(); }
  else if (key == "ORGANIZATION") ORGANIZATION = text();
  else if (key == "SPOOL") SPOOL = path();
  else if (key == "LIBDIR") LIBDIR = path();
  else if (key == "SIGDIR") SIGDIR = path();
  else if (key == "NEWS") NEWS = path();
  else if (key == "LOGFILE") LOGFILE = path();
  else if (key == "SMARTHOST") SMARTHOST = text();
  else if (key == "NEWSFROM") NEWSFROM = text();
  else if (key == "MAILFROM") MAILFROM = text();
  else if (key == "ATTRIBUTION") ATTRIBUTION = text();
  else if (key == "FIRSTLINE") FIRSTLINE = text();
  else if (key == "AUTOSIG") AUTOSIG = UpperCase(value) == "ON";
  else if (key == "RAMDISK") RAMDISK = UpperCase(std::string(1, first(' ')))[0];
  else if (key == "SERVERALIAS") SERVERALIAS = LowerCase(std::string(1, first(' ')))[0];
  else if (key == "PORT") {
    int16_t port = 0;
    PortGiven = TextToInt(value.substr(0, 1), &port);
    PORT = PortGiven ? port : 0;
  }
  else if (key == "TIMEOUT") { if (!TextToInt(value, &TIMEOUT)) TIMEOUT = 30; }
  else if (key == "OINIT") OINIT = Cut(value, 100);
  else if (key == "IINIT") IINIT = Cut(value, 100);
  else if (key == "ENAME") ENAME = text();
  else if (key == "EPATH") EPATH = path();
}

void LoadConfiguration() {
  using namespace config;
  StartupNote("Startup: <drconfig> Initialization");
  start_foreground = platform::CurrentForeground();
  start_background = platform::CurrentBackground();
  platform::AddExitStep(ConfigExit);
  SetDefaults();

  std::string dir = platform::GetEnv("DRELLO");
  std::string candidate = ToDosPath(dir + "|drello.cfg");
  if (!dir.empty() && FileExists(candidate)) {
    ConfigPath = candidate;
  } else if (!SearchFile("drello.cfg", &ConfigPath)) {
    NotFoundScreen();
    platform::Halt(14);
  }

  platform::TextFile f;
  FdAssign(f, ConfigPath);
  if (!FdReset(f)) platform::Halt(14);
  HANDLE = Cut(platform::GetEnv("HANDLE"), kTextCapacity);
  USER = Cut(platform::GetEnv("USER"), kTextCapacity);
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kConfigLineCapacity);
    ApplyConfigLine(line);
  }
  if (!FdClose(f)) platform::Halt(14);

  if (SYSNAME.empty()) Fail("no domain system name in config file", 15);
  if (LOGNAME.empty()) Fail("no uucp node name in config file", 16);
  if (OINIT.empty()) ColorWrite(0, 0, 0, 0, "WARNING: No Dialsys Init String (OINIT), using default", kLineEnd);
  if (IINIT.empty()) ColorWrite(0, 0, 0, 0, "WARNING: No CallIn Init String (IINIT), using default", kLineEnd);
  if (SPOOL.empty()) Fail("no spool directory in config file", 17);
  if (LIBDIR.empty()) Fail("no library directory in config file", 18);
  if (SIGDIR.empty()) Fail("no signature directory in config file", 19);
  if (NEWS.empty()) Fail("no news directory in config file", 20);
  if (USER.empty()) Fail("no user name in config file", 14);
  if (HANDLE.empty()) Fail("no handle name in config file", 14);
  if (LOGFILE.empty()) Fail("no log file in config file", 21);
  if (!PortGiven) Fail("no modem port in config file", 22);
  if (!ENAME.empty() && EPATH.empty()) Fail("editor \"" + ENAME + "\" supplied with no path", 14);
  if (!EPATH.empty() && ENAME.empty()) Fail("editor path \"" + EPATH + "\" supplied with no editor name", 14);
}

void ShowBanner(std::string_view program_name) {
  ClearScreen();
  NewLine();
  ColorWrite(0, 0, kLightCyan, 0, std::string(program_name) + "  " + kProductName, kLineEnd);
  ColorWrite(0, 0, kLightCyan, 0, "UUCP mail and news for one machine, free to use and share", kLineEnd);
  NewLine();
}
