// The dial-out run: the call, the transfer program on the connected line,
// the hang-up, and the remote-execution program.
#pragma once

#include <string>
#include <string_view>

#include "dialsys/command_line.h"

namespace dialsys {

// True when the call was made and uucico (and uuxqt, when it runs) ended
// with exit code 0; false after a failed call or a transfer program that
// could not be started or ended with another code.
bool DialOutRun(const DialSettings& settings);

// Where a transfer program is started from: <dos_name> in the current folder
// when it is there (uucico.exe), else <host_name> on PATH or in /usr/sbin;
// empty when there is none.
std::string TransferProgramPath(std::string_view dos_name, std::string_view host_name);

}  // namespace dialsys
