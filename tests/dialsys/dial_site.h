// What the dialsys program tests share: a sample site whose port 0 is the
// modem simulator's pseudo-terminal, a private lock folder, and the
// simulator itself (tests/modemsim), run as a process of its own.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace dialtest {

class ModemSim {
 public:
  // Starts modemsim with the extra arguments; the line appears at link.
  // Unless the extra arguments say otherwise, the neighbour prompts 3 seconds
  // after the connect, after the line has settled, so that a chat that
  // starts with "ogin:" sees the prompt (a chat that wakes the remote with
  // `"" <CR>` works either way; give "--prompt-ms", "0" for a remote that
  // prompts at once, as getty does).
  ModemSim(const std::string& link, const std::string& log, const std::vector<std::string>& extra)
      : log_(log) {
    std::vector<std::string> args = {testsupport::ProgramPath("modemsim"), "--link", link, "--log", log};
    if (std::find(extra.begin(), extra.end(), "--prompt-ms") == extra.end()) {
      args.push_back("--prompt-ms");
      args.push_back("3000");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    WaitFor("READY", 5000);
  }
  ~ModemSim() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ModemSim(const ModemSim&) = delete;
  ModemSim& operator=(const ModemSim&) = delete;

  // The simulator's events so far, one a line.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Waits until the log holds text.
  bool WaitFor(const std::string& text, int timeout_ms) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      if (Log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
};

// The lines of the log that come after the first line holding marker.
inline std::string After(const std::string& log, const std::string& marker) {
  size_t at = log.find(marker);
  return at == std::string::npos ? "" : log.substr(at);
}

}  // namespace dialtest
