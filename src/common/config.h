// The configuration file drello.cfg and the program start-up.
//
// The values are read once at start-up into the run's configuration, which
// is read-only afterwards; every other unit reads it through Cfg()
// (common/config_keys.h).
#pragma once

#include <string_view>

#include "common/config_keys.h"  // the values, by their key names, and the exit codes

namespace common {

// Which start-up checks of the key table a program needs.
enum class ConfigChecks {
  kAll,   // the programs a user runs: every check
  // The programs uuxqt and cron run for the site (drello-rnews,
  // drello-expire): they post nothing as a user and call no neighbour, so
  // the user and handle (which uuxqt's environment has not) and the modem
  // settings are neither checked nor warned about.
  kSiteOnly,
};

// The configuration unit's start-up step: returns with the run's
// configuration read and checked (the checks of the key table,
// common/config_keys.h), or ends the program with one of the exit codes
// above.
void LoadConfiguration(ConfigChecks checks = ConfigChecks::kAll);

// Reads one configuration line into values (the read rules by key).
void ApplyConfigLine(Config& values, std::string_view line);

// The suite's banner with the program's name.
void ShowBanner(std::string_view program_name);

// The product line of the banner and of the articles' software header.
constexpr const char* kProductName = "DRELLO 1.1 Release 5";

}  // namespace common
