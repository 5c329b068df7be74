// The configuration file drello.cfg and the program start-up.
//
// The values are read once at start-up into the run's configuration, which
// is read-only afterwards; every other unit reads it through Cfg()
// (common/config_keys.h).
#pragma once

#include <string_view>

#include "common/config_keys.h"  // the values, by their key names, and the exit codes

namespace common {

// The configuration unit's start-up step: returns with the run's
// configuration read and checked (the checks of the key table,
// common/config_keys.h), or ends the program with one of the exit codes
// above.
void LoadConfiguration();

// Reads one configuration line into values (the read rules by key).
void ApplyConfigLine(Config& values, std::string_view line);

// The suite's banner with the program's name.
void ShowBanner(std::string_view program_name);

// The product line of the banner and of the articles' software header.
constexpr const char* kProductName = "DRELLO 1.1 Release 5";

}  // namespace common
