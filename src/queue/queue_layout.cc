#include "queue/queue_layout.h"

#include "common/config.h"
#include "common/paths.h"
#include "common/systems_file.h"
#include "common/text.h"

std::string NeighbourName(std::string_view systems_name) { return Cut(systems_name, 8); }

std::string QueuePath(std::string_view system, std::string_view name) {
  return ToDosPath(config::SPOOL + "|uucp|" + Cut(system, 7) + "|" + std::string(name));
}

std::string QueueSystemsFilePath() { return SystemsFilePath("l.sys"); }
