/*
 * Turns drello.cfg and a few environment variables into one checked Config. LoadConfiguration
 * starts from the table's defaults, picks the file, feeds its lines through ApplyConfigLine, then
 * walks the checked keys and hands the result to UseConfig. Until that last call the values live
 * in a local variable, so a start-up that ends early leaves the published configuration as it was.
 * The read rules and most messages come from the key table; this code adds the search, the order
 * of steps and the check of the editor pair.
 */
#include "common/config.h"

#include "common/config_keys.h"
#include "common/console.h"
#include "common/fdlib.h"
#include "common/paths.h"
#include "common/text.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/screen.h"

namespace common {

namespace {

// Lines are read whole, so that a path value keeps its whole length.
constexpr size_t kConfigLineCapacity = 1 << 20;

// Written by LoadConfiguration and read by ConfigExit at the program's end; an exit step takes no
// arguments, so they sit at file scope.
int start_foreground = 7, start_background = 0;

void ConfigExit() {
  platform::TextColor(start_foreground);
  platform::TextBackground(start_background);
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
  for (const char* line : lines) ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, line, kLineEnd);
}

// One check of the table: the message in the current colour, then the end.
[[noreturn]] void Fail(std::string_view message, int code) {
  ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, message, kLineEnd);
  platform::Halt(code);
}

}  // namespace

void ApplyConfigLine(Config& values, std::string_view whole_line) {
  // A line is read as a text of 255 characters; only a path keeps the whole
  // rest of its line, as a cut path would name another file.
  std::string_view line = whole_line.substr(0, kTextCapacity);
  // The first semicolon ends the key, so "sysname;a;b" gives the value "a;b". One that falls
  // beyond the cut is not seen, and the line is ignored.
  size_t semi = line.find(';');
  if (semi == std::string_view::npos) return;
  const config::ConfigKey* key = config::FindConfigKey(UpperCase(line.substr(0, semi)));
  if (key) config::ApplyConfigValue(values, *key, line.substr(semi + 1), whole_line.substr(semi + 1));
}

void LoadConfiguration(ConfigChecks checks) {
  start_foreground = platform::CurrentForeground();
  start_background = platform::CurrentBackground();
  // Linked before the search for the file, so that the Halt calls below also find it in place:
  // NotFoundScreen has changed the colours by then.
  platform::AddExitStep(ConfigExit);
  Config values = config::DefaultConfig();

  std::string dir = platform::GetEnv("DRELLO");
  std::string candidate = ToDosPath(dir + "|drello.cfg");
  if (!dir.empty() && FileExists(candidate)) {
    values.CONFIG_PATH = candidate;
  } else if (!SearchFile("drello.cfg", &values.CONFIG_PATH)) {
    NotFoundScreen();
    platform::Halt(kExitConfigFile);
  }

  platform::TextFile f;
  FdAssign(f, values.CONFIG_PATH);
  if (!FdReset(f)) platform::Halt(kExitConfigFile);
  // Set ahead of the lines, since a kFirstText key takes a line's value while it is still empty:
  // with USER=jim, "user;joe" changes nothing.
  values.HANDLE = Cut(platform::GetEnv("HANDLE"), kTextCapacity);
  values.USER = Cut(platform::GetEnv("USER"), kTextCapacity);
  std::string line;
  while (!platform::TextEof(f)) {
    platform::TextReadLine(f, &line, kConfigLineCapacity);
    ApplyConfigLine(values, line);
  }
  if (!FdClose(f)) platform::Halt(kExitConfigFile);

  for (const config::ConfigKey* key : config::CheckedConfigKeys()) {
    if (checks == ConfigChecks::kSiteOnly) {
      std::string_view name = key->name;
      if (name == "USER" || name == "HANDLE" || name == "OINIT" || name == "IINIT" || name == "PORT") continue;
    }
    // Port 0 is a valid answer, so the number cannot show whether the line was there; PORT_GIVEN
    // does.
    bool missing = key->rule == config::ReadRule::kPortDigit ? !values.PORT_GIVEN : (values.*key->text).empty();
    if (!missing) continue;
    if (key->exit_code == 0) {
      ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, key->missing, kLineEnd);  // a warning: the program goes on
    } else {
      Fail(key->missing, key->exit_code);
    }
  }
  const std::string& ename = values.ENAME;
  const std::string& epath = values.EPATH;
  if (!ename.empty() && epath.empty()) Fail("editor \"" + ename + "\" supplied with no path", kExitConfigFile);
  if (!epath.empty() && ename.empty()) Fail("editor path \"" + epath + "\" supplied with no editor name", kExitConfigFile);
  UseConfig(std::move(values));
}

void ShowBanner(std::string_view program_name) {
  ClearScreen();
  NewLine();
  ColorWrite(kAtCursor, kAtCursor, kLightCyan, kBlack, std::string(program_name) + "  " + kProductName, kLineEnd);
  ColorWrite(kAtCursor, kAtCursor, kLightCyan, kBlack, "UUCP mail and news for one machine, free to use and share", kLineEnd);
  NewLine();
}

}  // namespace common
