// A real news server for the tests: INN's innd with a private configuration
// in a scratch folder, listening on a loopback port of its own (the
// package's own server and /etc/news are not used). Articles are offered by
// IHAVE, or come in through INN's rnews given the private inn.conf
// (InnConf), and are looked up by Message-ID with INN's grephistory and sm.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace testsupport {

constexpr const char* kInnBin = "/usr/lib/news/bin";

// innd in the scratch folder. Start() gives "" or the reason it failed.
// syslog_shim: a library preloaded into innd that writes its syslog
// messages to standard error (innd says why it stops only through syslog),
// or "" for none.
class Innd {
 public:
  Innd(const TempDir& scratch, std::string syslog_shim = "")
      : dir_(scratch.path()), scratch_(scratch), shim_(std::move(syslog_shim)) {}
  ~Innd() { Stop(); }
  Innd(const Innd&) = delete;
  Innd& operator=(const Innd&) = delete;

  // feeds: further newsfeeds entries after the ME line (a site fed through
  // a file for INN's batcher, say).
  std::string Start(const std::vector<std::string>& groups, const std::string& pathhost = "inntest.localdomain",
                    const std::string& feeds = "") {
    if (access((std::string(kInnBin) + "/innd").c_str(), X_OK) != 0)
      return std::string(kInnBin) + "/innd is missing: install inn2 (tools/install-deps.sh)";
    // A free loopback port: one the system hands out, let go again.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool bound = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (probe >= 0) close(probe);
    if (!bound) return "no loopback port for innd";
    port_ = ntohs(address.sin_port);
    for (const char* sub : {"etc", "db", "spool/articles", "spool/incoming", "spool/outgoing", "spool/archive",
                            "run", "log", "tmp", "overview", "http"})
      scratch_.MakeDir(sub);
    scratch_.WriteFile("etc/inn.conf",
                       "domain: localdomain\npathhost: " + pathhost + "\nserver: 127.0.0.1\n"
                       "bindaddress: 127.0.0.1\nport: " + std::to_string(port_) + "\n"
                       "pathnews: " + dir_ + "\npathbin: " + kInnBin + "\npathetc: " + dir_ + "/etc\n"
                       "pathdb: " + dir_ + "/db\npathspool: " + dir_ + "/spool\npathrun: " + dir_ + "/run\n"
                       "pathlog: " + dir_ + "/log\npathtmp: " + dir_ + "/tmp\npathoverview: " + dir_ +
                       "/overview\npathhttp: " + dir_ + "/http\npathincoming: " + dir_ +
                       "/spool/incoming\npatharticles: " + dir_ + "/spool/articles\npathoutgoing: " + dir_ +
                       "/spool/outgoing\npatharchive: " + dir_ + "/spool/archive\n"
                       "ovmethod: tradindexed\nhismethod: hisv6\nenableoverview: false\n"
                       "mta: \"/bin/true %s\"\nartcutoff: 0\npgpverify: false\ndoinnwatch: false\n");
    scratch_.WriteFile("etc/storage.conf", "method tradspool {\n  newsgroups: *\n  class: 0\n}\n");
    scratch_.WriteFile("etc/newsfeeds", "ME:*::\n" + feeds);
    scratch_.WriteFile("etc/incoming.conf", "peer ME {\n  hostname: \"localhost, 127.0.0.1\"\n}\n");
    std::string active = "control 0000000000 0000000001 n\ncontrol.cancel 0000000000 0000000001 n\n"
                         "junk 0000000000 0000000001 n\n";
    for (const std::string& g : groups) active += g + " 0000000000 0000000001 y\n";
    scratch_.WriteFile("db/active", active);
    scratch_.WriteFile("db/newsgroups", "");
    scratch_.WriteFile("db/history", "");
    // Started by root, innd and makedbz take the rights of the user news,
    // who must own their files; anyone else must be news already.
    if (geteuid() == 0) {
      passwd* news = getpwnam("news");
      if (!news) return "there is no user news for innd";
      for (auto& entry : std::filesystem::recursive_directory_iterator(dir_))
        if (chown(entry.path().c_str(), news->pw_uid, news->pw_gid) != 0) return "chown failed";
      if (chown(dir_.c_str(), news->pw_uid, news->pw_gid) != 0) return "chown failed";
    }
    RunOptions dbz;
    dbz.args = {"-i", "-o"};
    dbz.env = {"INNCONF=" + InnConf()};
    dbz.cwd = dir_ + "/db";
    RunResult made = RunProgram(std::string(kInnBin) + "/makedbz", dbz);
    if (made.exit_code != 0) return "makedbz failed: " + made.output;

    std::string log = dir_ + "/innd.out";
    std::string innd = std::string(kInnBin) + "/innd";
    std::string conf = "INNCONF=" + InnConf();
    std::string preload = "LD_PRELOAD=" + shim_;
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      putenv(conf.data());
      if (!shim_.empty()) putenv(preload.data());
      // -d: stay in the foreground, messages to standard output.
      execl(innd.c_str(), "innd", "-d", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return "fork failed";
    // The greeting, or innd ended.
    for (int tries = 0; tries < 150; ++tries) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "innd ended (status " + std::to_string(status) + "):\n" + scratch_.ReadFile("innd.out");
      }
      if (Connect() && Reply().rfind("200", 0) == 0) return "";
      Disconnect();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "innd did not greet within 15 seconds:\n" + scratch_.ReadFile("innd.out");
  }

  // The private inn.conf, for INNCONF.
  std::string InnConf() const { return dir_ + "/etc/inn.conf"; }

  // Offers an article (as stored, any line ends) by IHAVE; the replies to
  // the offer and to the article, e.g. "335 ..." and "235 ...".
  std::pair<std::string, std::string> Ihave(const std::string& message_id, const std::string& article) {
    Send("IHAVE " + message_id + "\r\n");
    std::string offer = Reply();
    if (offer.rfind("335", 0) != 0) return {offer, ""};
    std::string wire;
    std::istringstream in(article);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '.') line = "." + line;
      wire += line + "\r\n";
    }
    Send(wire + ".\r\n");
    return {offer, Reply()};
  }

  // The article the server holds under the Message-ID, as stored (found
  // through the history with grephistory, read with sm); "" when it has
  // none.
  std::string Article(const std::string& message_id) const {
    RunOptions find;
    find.args = {message_id};
    find.env = {"INNCONF=" + InnConf()};
    find.discard_stderr = true;
    RunResult token = RunProgram(std::string(kInnBin) + "/grephistory", find);
    if (token.exit_code != 0 || token.output.empty() || token.output[0] != '@') return "";
    while (!token.output.empty() && (token.output.back() == '\n' || token.output.back() == '\r'))
      token.output.pop_back();
    RunOptions read;
    read.args = {token.output};
    read.env = {"INNCONF=" + InnConf()};
    read.discard_stderr = true;
    RunResult article = RunProgram(std::string(kInnBin) + "/sm", read);
    return article.exit_code == 0 ? article.output : "";
  }

  std::string Log() const { return scratch_.ReadFile("innd.out"); }

 private:
  bool Connect() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    return fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  void Disconnect() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    buffer_.clear();
  }
  void Send(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // One reply line without its line end; "" after 10 seconds of silence.
  std::string Reply() {
    while (buffer_.find("\r\n") == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return "";
      char chunk[4096];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    size_t end = buffer_.find("\r\n");
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    return line;
  }
  void Stop() {
    Disconnect();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      bool ended = false;
      for (int i = 0; i < 50 && !(ended = waitpid(pid_, nullptr, WNOHANG) == pid_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    pid_ = -1;
  }

  std::string dir_;
  const TempDir& scratch_;
  std::string shim_;
  pid_t pid_ = -1;
  int port_ = 0;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace testsupport
