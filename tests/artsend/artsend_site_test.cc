// Posting on the bundled sample site through the artsend_file driver:
// filing a prepared article, two postings at the same time, and a real news
// server (INN's innd, started on a loopback port with a private
// configuration in a scratch folder) taking every stored article by IHAVE.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "support/test_support.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

// The sample site with its news tree made by grpdirs.
class SampleSite : public TempDir {
 public:
  SampleSite() {
    testsupport::MakeSampleSite(site());
    RunResult run = Run("grpdirs", {});
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }
  std::string site() const { return path() + "/site"; }
  std::string At(const std::string& name) const { return site() + "/" + name; }
  std::string Read(const std::string& name) const { return ReadFile("site/" + name); }

  RunResult Run(const std::string& program, const std::vector<std::string>& args) const {
    RunOptions options;
    options.args = args;
    options.env = {"DRELLO=" + site()};
    options.cwd = site();
    return testsupport::RunProgram(testsupport::ProgramPath(program), options);
  }
  RunResult File(const std::vector<std::string>& args) const { return Run("artsend_file", args); }
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of a header line of an article ("" when it has none).
std::string Header(const std::string& article, const std::string& name) {
  for (std::string line : SplitLines(article)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

const char kPrepared[] =
    "Path: marmots!joe\n"
    "From: joe@marmots (Joe Sample)\n"
    "Newsgroups: comp.sys.ibm,misc.test\n"
    "Subject: Filing on the sample site\n"
    "Keywords: \n"
    "Message-ID: <9001@marmots.example.org>\n"
    "Date: Wed, 16 Dec 2026 12:00:00 +0000\n"
    "\n"
    "First line.\n"
    ".A line that begins with a dot.\n";

// What is stored: the empty Keywords line stays (the sample site's header
// table does not list Keywords) and, written with the external editor and
// AUTOSIG on, joe's signature is appended.
const char kStored[] =
    "Path: marmots!joe\n"
    "From: joe@marmots (Joe Sample)\n"
    "Newsgroups: comp.sys.ibm,misc.test\n"
    "Subject: Filing on the sample site\n"
    "Keywords: \n"
    "Message-ID: <9001@marmots.example.org>\n"
    "Date: Wed, 16 Dec 2026 12:00:00 +0000\n"
    "\n"
    "First line.\n"
    ".A line that begins with a dot.\n"
    "---\n"
    "Joe Sample, marmots.example.org\n";

TEST(FilingOnTheSampleSite, StoresRaisesAndQueues) {
  SampleSite s;
  s.WriteFile("site/spool/uucp/tmp/posttemp", kPrepared);
  RunResult run = s.File({"file", s.At("spool/uucp/tmp/posttemp")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "Posted: misc.test #1\n");
  EXPECT_EQ(s.Read("news/comp/sys/ibm/18"), kStored);
  EXPECT_EQ(s.Read("news/misc/test/1"), kStored);
  EXPECT_EQ(s.Read("lib/news/active"),
            "comp.sys.ibm;world;30;1;18\ncomp.sys.mac;world;30;0;0\nmisc.test;local;7;0;1\n"
            "news.announce;mod;30;0;0\n");
  // ferret takes comp and misc, gnu comp.sys.ibm; marmots is this site.
  EXPECT_EQ(s.Read("spool/batch/ferret"),
            s.At("news/comp/sys/ibm/18") + "\n" + s.At("news/misc/test/1") + "\n");
  EXPECT_EQ(s.Read("spool/batch/gnu"), s.At("news/comp/sys/ibm/18") + "\n");
  EXPECT_FALSE(s.Exists("site/spool/batch/marmots"));
}

// A group folder that is missing: the diagnostic, the program ends, the
// group is not raised, the temporary file stays, and the copy filed before
// is kept and saved.
TEST(FilingOnTheSampleSite, MissingGroupFolderEndsTheRun) {
  SampleSite s;
  std::filesystem::remove_all(s.At("news/misc"));
  s.WriteFile("site/spool/uucp/tmp/posttemp", kPrepared);
  RunResult run = s.File({"file", s.At("spool/uucp/tmp/posttemp")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "Error: Path Not Found: Rewriting " + s.At("news/misc/test/1") + "\n");
  EXPECT_TRUE(s.Exists("site/spool/uucp/tmp/posttemp"));
  EXPECT_TRUE(s.Exists("site/news/comp/sys/ibm/18"));
  EXPECT_EQ(SplitLines(s.Read("lib/news/active"))[0], "comp.sys.ibm;world;30;1;18");
  EXPECT_EQ(SplitLines(s.Read("lib/news/active"))[2], "misc.test;local;7;0;0");
  EXPECT_EQ(s.Read("spool/batch/ferret"), s.At("news/comp/sys/ibm/18") + "\n");
}

// Two postings at the same time, ten times over: every article gets its own
// file, number and Message-ID, and the active file keeps the highest number.
TEST(FilingOnTheSampleSite, PostingsAtTheSameTimeLoseNothing) {
  SampleSite s;
  const int rounds = 10;
  std::string driver = testsupport::ProgramPath("artsend_file");
  for (int i = 0; i < rounds; ++i) {
    RunOptions options;
    options.env = {"DRELLO=" + s.site()};
    options.cwd = s.site();
    options.args = {"-c", "\"$0\" post tmp1 misc.test One body1 & \"$0\" post tmp2 misc.test Two body2 & wait",
                    driver};
    RunResult run = testsupport::RunProgram("/bin/sh", options);
    ASSERT_EQ(run.exit_code, 0) << run.output;
  }
  std::set<std::string> ids;
  for (int n = 1; n <= 2 * rounds; ++n) {
    std::string name = "news/misc/test/" + std::to_string(n);
    ASSERT_TRUE(s.Exists("site/" + name)) << name;
    ids.insert(Header(s.Read(name), "Message-ID"));
  }
  EXPECT_FALSE(s.Exists("site/news/misc/test/" + std::to_string(2 * rounds + 1)));
  EXPECT_EQ(ids.size(), static_cast<size_t>(2 * rounds));
  EXPECT_EQ(SplitLines(s.Read("lib/news/active"))[2], "misc.test;local;7;0;" + std::to_string(2 * rounds));
  EXPECT_EQ(SplitLines(s.Read("spool/batch/ferret")).size(), static_cast<size_t>(2 * rounds));
  EXPECT_EQ(s.Read("lib/news/seq"), "00" + std::to_string(2 * rounds + 1) + "\n");
}

// --- a real news server ----------------------------------------------------

constexpr const char* kInnBin = "/usr/lib/news/bin";

// innd with a private configuration in a scratch folder, listening on a
// loopback port of its own. Start() gives "" or the reason it failed.
class Innd {
 public:
  explicit Innd(const TempDir& scratch) : dir_(scratch.path()), scratch_(scratch) {}
  ~Innd() { Stop(); }

  std::string Start(const std::vector<std::string>& groups) {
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
                       "domain: localdomain\npathhost: inntest.localdomain\nserver: 127.0.0.1\n"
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
    scratch_.WriteFile("etc/newsfeeds", "ME:*::\n");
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
    std::string conf = "INNCONF=" + dir_ + "/etc/inn.conf";
    RunOptions dbz;
    dbz.args = {"-i", "-o"};
    dbz.env = {conf};
    dbz.cwd = dir_ + "/db";
    RunResult made = testsupport::RunProgram(std::string(kInnBin) + "/makedbz", dbz);
    if (made.exit_code != 0) return "makedbz failed: " + made.output;

    std::string log = dir_ + "/innd.out";
    std::string innd = std::string(kInnBin) + "/innd";
    std::string preload = std::string("LD_PRELOAD=") + SYSLOG_SHIM;
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      putenv(conf.data());
      putenv(preload.data());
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

  // Offers an article (as stored, any line ends) by IHAVE; the replies to
  // the offer and to the article, e.g. "335 ..." and "235 ...".
  std::pair<std::string, std::string> Ihave(const std::string& message_id, const std::string& article) {
    Send("IHAVE " + message_id + "\r\n");
    std::string offer = Reply();
    if (offer.rfind("335", 0) != 0) return {offer, ""};
    std::string wire;
    for (std::string line : SplitLines(article)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '.') line = "." + line;
      wire += line + "\r\n";
    }
    Send(wire + ".\r\n");
    return {offer, Reply()};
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
      for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  std::string dir_;
  const TempDir& scratch_;
  pid_t pid_ = -1;
  int port_ = 0;
  int fd_ = -1;
  std::string buffer_;
};

// Articles filed on the sample site, a cross-post among them, are taken by
// innd: "235" for every one.
TEST(FilingOnTheSampleSite, InnTakesTheStoredArticles) {
  SampleSite s;
  s.WriteFile("site/spool/uucp/tmp/posttemp", kPrepared);
  ASSERT_EQ(s.File({"file", s.At("spool/uucp/tmp/posttemp")}).exit_code, 0);
  ASSERT_EQ(s.File({"post", "tmp1", "comp.sys.ibm", "Second article", "Body.", "..two dots"}).exit_code, 0);
  ASSERT_EQ(s.File({"post", "tmp2", "misc.test,comp.sys.mac", "Third article", "Body."}).exit_code, 0);

  // Every stored copy, once per Message-ID (a cross-post's copies share one).
  std::map<std::string, std::string> articles;
  for (const std::string& name : s.Files()) {
    if (name.rfind("site/news/", 0) != 0) continue;
    std::string text = s.ReadFile(name);
    articles.emplace(Header(text, "Message-ID"), text);
  }
  ASSERT_EQ(articles.size(), 3u);

  TempDir scratch;
  Innd innd(scratch);
  std::string failure = innd.Start({"comp.sys.ibm", "comp.sys.mac", "misc.test"});
  ASSERT_EQ(failure, "") << "INN could not be started";
  for (const auto& [id, text] : articles) {
    auto [offer, result] = innd.Ihave(id, text);
    EXPECT_EQ(offer.substr(0, 3), "335") << id << ": " << offer;
    EXPECT_EQ(result.substr(0, 3), "235") << id << ": " << result << "\n" << innd.Log();
  }
}

}  // namespace
