// Calling a neighbour: its line in L.sys, the modem reset and init string,
// the dial, the line settle and the chat script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/systems_file.h"

namespace dialsys {

// Finds the system (its name lower-cased) in L.sys and calls it; true when
// the line is connected and the whole chat script has been played.
bool CallSystem(std::string_view name, bool verbose);

// Resets the modem, dials, settles the line and plays the chat script.
bool DialSystem(const common::SystemsEntry& entry, bool verbose);

// The driver check, the line setting, the modem reset and the init string.
void ResetModem(int port, int32_t speed, std::string_view device, bool verbose);

// Locks and opens the port's line. Without a device: the "No Port Init on
// port " screen, and the program ends (exit code 1). A line locked by
// another program: an error line, and false.
bool OpenLine(int port);

// The speed field as a speed the line can run at; false when it is none.
bool LineSpeed(std::string_view field, int32_t* speed);

// True when a chat's expect word asks for a password (it ends in "ssword:",
// in any case): the send word after it is never shown.
bool AsksForPassword(std::string_view expect);

}  // namespace dialsys
