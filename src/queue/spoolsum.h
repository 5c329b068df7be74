// The queue summary: one line per neighbour with queued command or execute
// files.
#pragma once

#include <string>

// The command or execute column: "12 Cmds", " 1 Cmd ", "---    ".
std::string CountColumn(int count, const char* singular, const char* plural);

// Writes the summary for every neighbour of L.sys.
void SpoolSummary();

// The numbers of command files (*.C) and execute files (*.X) in a system's
// queue directory, found in one pass over it.
struct QueueCounts {
  int commands = 0;
  int executes = 0;
  int error = 0;  // the search's error when the directory could not be read (then no counts)
};
QueueCounts CountQueueFiles(const std::string& system);
