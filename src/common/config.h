// The configuration file drello.cfg and the program start-up.
//
// The values are read once at start-up and are read-only afterwards; every
// other unit reads them by their key names (common/config_keys.h).
#pragma once

#include <string_view>

#include "common/config_keys.h"  // the values, by their key names, and the exit codes

// The configuration unit's start-up step: returns with every value set and
// checked (the checks of the key table, common/config_keys.h), or ends the
// program with one of the exit codes above.
void LoadConfiguration();

// Reads one configuration line into the values (the read rules by key).
void ApplyConfigLine(std::string_view line);

// The suite's banner with the program's name.
void ShowBanner(std::string_view program_name);

// The product line of the banner and of the articles' software header.
constexpr const char* kProductName = "DRELLO 1.1 Release 5";
