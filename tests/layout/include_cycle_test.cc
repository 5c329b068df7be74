// The units under src/ include one another without a cycle, and so do the
// libraries (one folder each): every unit can be read and tested on top of
// the ones it includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// A unit is a header and its source: "common/console" for console.h and
// console.cc. Tests and programs' mains are no units anyone includes.
struct Includes {
  Graph units, libraries;
};

Includes ReadIncludes(const fs::path& src) {
  Includes g;
  const std::regex include_line("^\\s*#\\s*include\\s+\"([a-z_0-9]+)/([a-z_0-9]+)\\.h\"");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    std::string name = entry.path().filename().string();
    std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cc") continue;
    std::string stem = entry.path().stem().string();
    if (stem.ends_with("_test") || stem.ends_with("_main")) continue;
    std::string library = entry.path().parent_path().filename().string();
    std::string unit = library + "/" + stem;
    g.units[unit];
    g.libraries[library];
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, m, include_line)) continue;
      std::string target = m[1].str() + "/" + m[2].str();
      if (target != unit) g.units[unit].insert(target);
      if (m[1].str() != library) g.libraries[library].insert(m[1].str());
    }
  }
  return g;
}

// Every cycle found by a depth-first walk, each as "a -> b -> a".
std::vector<std::string> Cycles(const Graph& graph) {
  std::vector<std::string> cycles;
  std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
  std::vector<std::string> path;
  auto walk = [&](auto&& self, const std::string& node) -> void {
    state[node] = 1;
    path.push_back(node);
    auto it = graph.find(node);
    if (it != graph.end()) {
      for (const std::string& next : it->second) {
        if (state[next] == 1) {
          std::string text;
          for (size_t i = std::find(path.begin(), path.end(), next) - path.begin(); i < path.size(); ++i)
            text += path[i] + " -> ";
          cycles.push_back(text + next);
        } else if (state[next] == 0) {
          self(self, next);
        }
      }
    }
    path.pop_back();
    state[node] = 2;
  };
  for (const auto& [node, _] : graph)
    if (state[node] == 0) walk(walk, node);
  return cycles;
}

TEST(IncludeCycles, NoneBetweenUnitsOrLibraries) {
  Includes g = ReadIncludes(DRELLO_SOURCE_DIR "/src");
  ASSERT_GT(g.units.size(), 20u) << "the source tree was not found";
  EXPECT_EQ(Cycles(g.units), std::vector<std::string>());
  EXPECT_EQ(Cycles(g.libraries), std::vector<std::string>());
}

TEST(IncludeCycles, ACycleIsFoundAndNamed) {
  Graph g = {{"a/x", {"a/y"}}, {"a/y", {"b/z"}}, {"b/z", {"a/x"}}, {"c/w", {"a/x"}}};
  EXPECT_EQ(Cycles(g), std::vector<std::string>{"a/x -> a/y -> b/z -> a/x"});
}

}  // namespace
