// The configuration values and every key of drello.cfg in one table: the
// value it sets, its default, how its value is read, the start-up check it
// takes part in and what a new site's drello.cfg says for it. The reader
// (LoadConfiguration) and the installer both go through this table, so a
// key is never read one way and written another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The exit codes of a start-up that cannot go on.
constexpr int kExitConfigFile = 14;  // no drello.cfg, or it cannot be read; no user or handle; an editor name without its path or the reverse
constexpr int kExitNoSysname = 15;
constexpr int kExitNoLogname = 16;
constexpr int kExitNoSpool = 17;
constexpr int kExitNoLibdir = 18;
constexpr int kExitNoSigdir = 19;
constexpr int kExitNoNews = 20;
constexpr int kExitNoLogfile = 21;
constexpr int kExitNoPort = 22;

// The configuration values, each named by its key. One value of this kind
// is the run's configuration: the start-up fills it from drello.cfg and
// every unit reads it through Cfg().
struct Config {
  std::string SYSNAME, LOGNAME, USER, HANDLE, ORGANIZATION;
  std::string SPOOL, LIBDIR, SIGDIR, NEWS, LOGFILE;
  std::string SMARTHOST, NEWSFROM, MAILFROM, ATTRIBUTION, FIRSTLINE;
  bool AUTOSIG{};
  char RAMDISK{}, SERVERALIAS{};
  int16_t PORT{};
  bool PORT_GIVEN{};  // whether the port line held a digit
  int16_t TIMEOUT{};
  std::string OINIT, IINIT, ENAME, EPATH;
  std::string CONFIG_PATH;  // the path of the configuration file that was used
};

// The run's configuration: the keys' defaults until the start-up has read
// drello.cfg, read-only afterwards.
const Config& Cfg();

// Makes values the run's configuration. The start-up's last step, once
// every check has passed; a program never changes the configuration after
// it (a value a program needs otherwise for its run is a copy of its own).
void UseConfig(Config values);

namespace config {

// How a key's value (the text after the first ";" of its line) is read. A
// line is read as a text of 255 characters; only a path keeps the whole
// rest of its line.
enum class ReadRule : uint8_t {
  kText,         // the value
  kFirstText,    // as kText, but only while the value is still empty (the environment and the first line win)
  kPath,         // the whole value, never cut
  kInitString,   // the first 100 characters
  kFlag,         // on when the value, upper-cased, is exactly "ON"
  kUpperLetter,  // the first character upper-cased; a blank when there is none
  kLowerLetter,  // the first character lower-cased; a blank when there is none
  kPortDigit,    // the first character as a number; sets whether a port is given
  kNumber,       // a 16-bit number; the default when the value is not one
  kUnread,       // written for the site's own use, read by no program
};

// What a new site's drello.cfg (written by the installer) says for a key.
enum class Written : uint8_t {
  kNo,      // nothing: the key keeps its default
  kEmpty,   // the key with an empty value, for the user to fill in
  kFixed,   // the key with install_value
  kBySite,  // the key with a value of the site being laid out (a path)
};

struct ConfigKey {
  const char* name;           // upper case, as compared
  ReadRule rule;
  const char* default_value;  // the value before the file is read
  // The start-up check: its place among the checks (0: none), the line
  // shown when the value is missing, and the exit code (0: the line is a
  // warning and the program goes on).
  int check_order = 0;
  const char* missing = nullptr;
  int exit_code = 0;
  Written written = Written::kNo;
  const char* install_value = "";
  // The value the key sets: the one that fits its rule.
  std::string Config::*text = nullptr;
  bool Config::*flag = nullptr;
  char Config::*letter = nullptr;
  int16_t Config::*number = nullptr;
};

// The table, in the order of the lines of a new site's drello.cfg; the keys
// it does not write come last.
const std::vector<ConfigKey>& ConfigKeys();

// The entry of a key (upper case), or nullptr.
const ConfigKey* FindConfigKey(std::string_view upper_name);

// Every value at its key's default.
Config DefaultConfig();

// Sets the key's value in values from the value text of its line, by its rule.
void ApplyConfigValue(Config& values, const ConfigKey& key, std::string_view value, std::string_view whole_value);

// The keys with a start-up check, in the order of the checks.
std::vector<const ConfigKey*> CheckedConfigKeys();

// The lines of a new site's drello.cfg, "key;value" with the key in lower
// case, in the table's order; site_value gives the value of a kBySite key.
std::vector<std::string> NewConfigLines(const std::function<std::string(const ConfigKey&)>& site_value);

}  // namespace config

}  // namespace common
