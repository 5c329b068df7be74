// The dial-out run: the call, the transfer program on the connected line,
// the hang-up, and the remote-execution program.
#pragma once

#include <string>
#include <string_view>

#include "dialsys/command_line.h"

void DialOutRun(const DialSettings& settings);

// Where a transfer program is started from: <dos_name> in the current folder
// when it is there (uucico.exe), else <host_name> on PATH or in /usr/sbin;
// empty when there is none.
std::string TransferProgramPath(std::string_view dos_name, std::string_view host_name);
