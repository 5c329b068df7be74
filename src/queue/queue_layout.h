// The UUCP queue in the spool: one directory per system below the uucp
// directory of SPOOL, named by the first 7 characters of the system's name,
// and the neighbours' names from the first field of L.sys.
#pragma once

#include <string>
#include <string_view>

// The neighbour's name of an L.sys line: the text before the first space,
// cut to 8 characters.
std::string NeighbourName(std::string_view lsys_line);

// True for an L.sys line that names no system (empty, or a comment).
bool SkipSystemsLine(std::string_view lsys_line);

// The DOS path of a file or pattern in a system's queue directory:
// SPOOL|uucp|<first 7 characters of system>|<name>.
std::string QueuePath(std::string_view system, std::string_view name);

// The L.sys path as the queue tools spell it.
std::string SystemsFilePath();
