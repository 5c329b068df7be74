/*
 * Lays out throwaway copies of the sample site with a shell script and runs programs, capturing
 * what they print. MakeSampleSite puts the site one level below its mkdtemp folder and RemoveTree
 * relies on that, so pass it the path MakeSampleSite returned. RunPlain gathers standard output
 * and error in one string; exit code 126 means the child could not enter cwd, 127 that execv
 * failed.
 */
#include "site_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsite {

namespace fs = std::filesystem;

std::string Program(const std::string& name) {
  const char* dir = std::getenv("DRELLO_BIN_DIR");
  return std::string(dir ? dir : DRELLO_BINARY_BIN_DIR) + "/" + name;
}

std::string MakeSampleSite() {
  char tmpl[] = "/tmp/drello-site-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  std::string site = std::string(tmpl) + "/site";
  std::string cmd = "sh '" DRELLO_SOURCE_DIR "/sample/make-site.sh' '" + site + "' >/dev/null";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("make-site.sh failed");
  return site;
}

void WriteFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Deletes the parent of path: for /tmp/drello-site-ab12cd/site all of /tmp/drello-site-ab12cd
// goes. With the error code passed, a failed removal does not throw.
void RemoveTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(fs::path(path).parent_path(), ec);
}

Result RunPlain(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& cwd, const std::string& input) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    // Otherwise the child would hold a write end of its own input and never see it end.
    close(in[1]);
    close(out[0]);
    for (const auto& e : env) {
      size_t eq = e.find('=');
      if (eq + 1 == e.size()) unsetenv(e.substr(0, eq).c_str());
      else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  // The read loop below ends only when no write end is left open, this one included.
  close(out[1]);
  ssize_t ignored = write(in[1], input.data(), input.size());
  (void)ignored;
  close(in[1]);
  Result r;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace testsite
