// A temporary site for program-level tests: the sample site's files in a
// fresh folder, removed again afterwards.
#pragma once

#include <string>
#include <vector>

namespace testsite {

// Lays out the bundled sample site in a new temporary folder.
std::string MakeSampleSite();

// Writes a file (creating its folders).
void WriteFile(const std::string& path, const std::string& content);

// The path of a built program.
std::string Program(const std::string& name);

struct Result {
  std::string out;
  int exit_code;
};
// Runs a program with stdout into a pipe and stdin from input, in cwd,
// with the environment changes given ("NAME=VALUE"; "NAME=" unsets).
Result RunPlain(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& cwd, const std::string& input = "");

void RemoveTree(const std::string& path);

}  // namespace testsite
