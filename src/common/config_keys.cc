/*
 * Holds one table row per configuration key and the routines that act on a row by its rule.
 * DefaultConfig, ApplyConfigValue and NewConfigLines work from the same rows, so the default, the
 * reading and the installer's line for a key are changed in one place. A row points at its Config
 * member through the pointer that fits its rule; the switches dereference that pointer without a
 * test, so rule and pointer must agree. The run's configuration is a single object behind
 * RunConfig, read through Cfg and replaced whole by UseConfig.
 */
#include "common/config_keys.h"

#include <algorithm>
#include <utility>

#include "common/text.h"

namespace common {

namespace config {

namespace {

// Keys of the value kinds, each with what is common to most keys.
ConfigKey Text(const char* name, std::string Config::*value, ReadRule rule = ReadRule::kText, const char* def = "") {
  ConfigKey key{name, rule, def};
  key.text = value;
  return key;
}

// Takes the row by value and returns it changed, so calls nest: Writes(Checked(Text(...))) builds
// one row from the inside out. An exit code of 0 turns the check into a warning.
ConfigKey Checked(ConfigKey key, int order, const char* missing, int exit_code) {
  key.check_order = order;
  key.missing = missing;
  key.exit_code = exit_code;
  return key;
}

ConfigKey Writes(ConfigKey key, Written written, const char* value = "") {
  key.written = written;
  key.install_value = value;
  return key;
}

// The rows stand in the order of the installer's lines, which is not the order of the checks:
// OINIT comes after SPOOL here but has place 3 against 5, so its warning is shown before a missing
// spool ends the program.
std::vector<ConfigKey> MakeTable() {
  ConfigKey pubdir{"PUBDIR", ReadRule::kUnread, ""};
  ConfigKey port{"PORT", ReadRule::kPortDigit, "0"};
  port.number = &Config::PORT;
  ConfigKey autosig{"AUTOSIG", ReadRule::kFlag, "ON"};
  autosig.flag = &Config::AUTOSIG;
  ConfigKey ramdisk{"RAMDISK", ReadRule::kUpperLetter, " "};
  ramdisk.letter = &Config::RAMDISK;
  ConfigKey serveralias{"SERVERALIAS", ReadRule::kLowerLetter, " "};
  serveralias.letter = &Config::SERVERALIAS;
  ConfigKey timeout{"TIMEOUT", ReadRule::kNumber, "30"};
  timeout.number = &Config::TIMEOUT;
  const auto empty = Written::kEmpty, site = Written::kBySite, fixed = Written::kFixed;
  return {
      Writes(Checked(Text("SYSNAME", &Config::SYSNAME), 1, "no domain system name in config file", kExitNoSysname), empty),
      Writes(Checked(Text("LOGNAME", &Config::LOGNAME), 2, "no uucp node name in config file", kExitNoLogname), empty),
      Writes(Checked(Text("USER", &Config::USER, ReadRule::kFirstText), 9, "no user name in config file", kExitConfigFile),
             empty),
      Writes(Checked(Text("HANDLE", &Config::HANDLE, ReadRule::kFirstText), 10, "no handle name in config file",
                     kExitConfigFile),
             empty),
      Writes(Checked(Text("SPOOL", &Config::SPOOL, ReadRule::kPath), 5, "no spool directory in config file", kExitNoSpool),
             site),
      Writes(Checked(Text("LOGFILE", &Config::LOGFILE, ReadRule::kPath), 11, "no log file in config file", kExitNoLogfile),
             site),
      Writes(Text("ORGANIZATION", &Config::ORGANIZATION), empty),
      Writes(Text("SMARTHOST", &Config::SMARTHOST, ReadRule::kText, "@@@"), empty),
      Writes(Checked(Text("LIBDIR", &Config::LIBDIR, ReadRule::kPath), 6, "no library directory in config file", kExitNoLibdir),
             site),
      Writes(Checked(Text("SIGDIR", &Config::SIGDIR, ReadRule::kPath), 7, "no signature directory in config file",
                     kExitNoSigdir),
             site),
      Writes(Checked(Text("NEWS", &Config::NEWS, ReadRule::kPath), 8, "no news directory in config file", kExitNoNews), site),
      Writes(pubdir, site),
      Writes(Checked(Text("OINIT", &Config::OINIT, ReadRule::kInitString), 3,
                     "WARNING: No Dialsys Init String (OINIT), using default", 0),
             fixed, "AT L3 M1 S11=42 X4"),
      Writes(Checked(Text("IINIT", &Config::IINIT, ReadRule::kInitString), 4,
                     "WARNING: No CallIn Init String (IINIT), using default", 0),
             fixed, "AT M1 S0=1"),
      Writes(Checked(port, 12, "no modem port in config file", kExitNoPort), fixed, "0"),
      Writes(Text("ENAME", &Config::ENAME), fixed, "vi"),
      Writes(Text("EPATH", &Config::EPATH, ReadRule::kPath), site),
      Text("NEWSFROM", &Config::NEWSFROM, ReadRule::kText, "%L@%H (%N)"),
      Text("MAILFROM", &Config::MAILFROM, ReadRule::kText, "%L@%H (%N)"),
      Text("ATTRIBUTION", &Config::ATTRIBUTION, ReadRule::kText, "In article %i, %f writes:"),
      Text("FIRSTLINE", &Config::FIRSTLINE, ReadRule::kText, "Article %a in %C:"),
      autosig,
      ramdisk,
      serveralias,
      timeout,
  };
}

// Lets the letter rules take a first character from an empty value, where value[0] would be out of
// range.
char FirstOr(std::string_view value, char fallback) { return value.empty() ? fallback : value[0]; }

}  // namespace

// Built on the first call and unchanged afterwards, so the row pointers given out by FindConfigKey
// and CheckedConfigKeys stay valid while the program runs.
const std::vector<ConfigKey>& ConfigKeys() {
  static const std::vector<ConfigKey> table = MakeTable();
  return table;
}

const ConfigKey* FindConfigKey(std::string_view upper_name) {
  for (const ConfigKey& key : ConfigKeys())
    if (upper_name == key.name) return &key;
  return nullptr;
}

Config DefaultConfig() {
  Config values;
  for (const ConfigKey& key : ConfigKeys()) {
    std::string_view def = key.default_value;
    switch (key.rule) {
      case ReadRule::kText:
      case ReadRule::kFirstText:
      case ReadRule::kPath:
      case ReadRule::kInitString: values.*key.text = def; break;
      case ReadRule::kFlag: values.*key.flag = UpperCase(def) == "ON"; break;
      case ReadRule::kUpperLetter:
      case ReadRule::kLowerLetter: values.*key.letter = FirstOr(def, ' '); break;
      case ReadRule::kPortDigit:
        // The default "0" fills the number without counting as a given port, so a file with no
        // port line still fails the check.
        values.PORT_GIVEN = false;
        TextToInt(def, &(values.*key.number));
        break;
      case ReadRule::kNumber: TextToInt(def, &(values.*key.number)); break;
      case ReadRule::kUnread: break;
    }
  }
  return values;
}

void ApplyConfigValue(Config& values, const ConfigKey& key, std::string_view value, std::string_view whole_value) {
  switch (key.rule) {
    case ReadRule::kText: values.*key.text = Cut(value, kTextCapacity); break;
    case ReadRule::kFirstText:
      // An empty line leaves the value open: "user;" and then "user;joe" gives joe.
      if ((values.*key.text).empty()) values.*key.text = Cut(value, kTextCapacity);
      break;
    case ReadRule::kPath: values.*key.text = std::string(whole_value); break;
    case ReadRule::kInitString: values.*key.text = Cut(value, 100); break;
    case ReadRule::kFlag: values.*key.flag = UpperCase(value) == "ON"; break;
    case ReadRule::kUpperLetter: values.*key.letter = UpperCase(std::string(1, FirstOr(value, ' ')))[0]; break;
    case ReadRule::kLowerLetter: values.*key.letter = LowerCase(std::string(1, FirstOr(value, ' ')))[0]; break;
    case ReadRule::kPortDigit: {
      int16_t port = 0;
      // One character is read: "12" gives port 1, while "x", " 1" and an empty value give no port.
      // A later line sets both fields again, so "port;3" followed by "port;x" ends as not given.
      values.PORT_GIVEN = TextToInt(value.substr(0, 1), &port);
      values.*key.number = values.PORT_GIVEN ? port : 0;
      break;
    }
    case ReadRule::kNumber:
      // A bad number goes back to the table's default, not to an earlier line's value:
      // "timeout;60" then "timeout;6O" ends at 30.
      if (!TextToInt(value, &(values.*key.number))) TextToInt(key.default_value, &(values.*key.number));
      break;
    case ReadRule::kUnread: break;
  }
}

std::vector<const ConfigKey*> CheckedConfigKeys() {
  std::vector<const ConfigKey*> checked;
  for (const ConfigKey& key : ConfigKeys())
    if (key.check_order > 0) checked.push_back(&key);
  // std::sort does not keep equal elements in order, so two rows sharing a place would be checked
  // in no fixed order.
  std::sort(checked.begin(), checked.end(),
            [](const ConfigKey* a, const ConfigKey* b) { return a->check_order < b->check_order; });
  return checked;
}

std::vector<std::string> NewConfigLines(const std::function<std::string(const ConfigKey&)>& site_value) {
  std::vector<std::string> lines;
  for (const ConfigKey& key : ConfigKeys()) {
    std::string value;
    switch (key.written) {
      // This continue belongs to the loop, not the switch: the key gets no line, where kEmpty
      // still writes "key;".
      case Written::kNo: continue;
      case Written::kEmpty: break;
      case Written::kFixed: value = key.install_value; break;
      case Written::kBySite: value = site_value(key); break;
    }
    lines.push_back(LowerCase(key.name) + ";" + value);
  }
  return lines;
}

}  // namespace config

namespace {

// A local static, so that Cfg() already gives the defaults before LoadConfiguration has run.
Config& RunConfig() {
  static Config values = config::DefaultConfig();
  return values;
}

}  // namespace

const Config& Cfg() { return RunConfig(); }

// Assigns into the same object, so a reference taken earlier from Cfg() sees the new values;
// pointers into its old strings may not survive.
void UseConfig(Config values) { RunConfig() = std::move(values); }

}  // namespace common
