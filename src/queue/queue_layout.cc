#include "queue/queue_layout.h"

#include "common/config.h"
#include "common/paths.h"
#include "common/text.h"

std::string NeighbourName(std::string_view lsys_line) {
  return Cut(lsys_line.substr(0, lsys_line.find(' ')), 8);
}

bool SkipSystemsLine(std::string_view lsys_line) {
  return lsys_line.empty() || lsys_line[0] == '#';
}

std::string QueuePath(std::string_view system, std::string_view name) {
  return ToDosPath(config::SPOOL + "|uucp|" + Cut(system, 7) + "|" + std::string(name));
}

std::string SystemsFilePath() { return ToDosPath(config::LIBDIR + "|uucp|l.sys"); }
