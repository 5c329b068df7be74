// What the end-to-end tests share: the lines of a text, an article's header
// value, and a private Taylor UUCP configuration of a site.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace e2e {

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of a header of an article ("" when it has none).
inline std::string Header(const std::string& article, const std::string& name) {
  for (const std::string& line : Lines(article)) {
    if (line.empty()) break;
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

// A private Taylor UUCP configuration of a site below root.
inline std::string TaylorConfig(const std::string& root, const std::string& node, const std::string& spool) {
  return "nodename " + node + "\nspool " + spool + "\npubdir " + root + "/pub\nlockdir " + root +
         "/lock\nlogfile " + root + "/Log\nstatfile " + root + "/Stats\ndebugfile " + root + "/Debug\nsysfile " +
         root + "/sys\nportfile " + root + "/port\n";
}

}  // namespace e2e
