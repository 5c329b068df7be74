// The UUCP queue in the spool: one directory per system below the uucp
// directory of SPOOL, named by the first 7 characters of the system's name.
#pragma once

#include <string>
#include <string_view>

// The neighbour's name the queue tools use: the name of its L.sys line cut
// to 8 characters.
std::string NeighbourName(std::string_view systems_name);

// The DOS path of a file or pattern in a system's queue directory:
// SPOOL|uucp|<first 7 characters of system>|<name>.
std::string QueuePath(std::string_view system, std::string_view name);

// The L.sys path as the queue tools spell it.
std::string QueueSystemsFilePath();
