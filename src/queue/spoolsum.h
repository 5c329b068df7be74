// The queue summary: one line per neighbour with queued command or execute
// files.
#pragma once

#include <string>

namespace queue {

// The command or execute column: "12 Cmds", " 1 Cmd ", "---    ".
std::string CountColumn(int count, const char* singular, const char* plural);

// Writes the summary for every neighbour of L.sys.
void SpoolSummary();

}  // namespace queue
