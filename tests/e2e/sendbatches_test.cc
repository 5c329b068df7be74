// The sample batch sender, sample/sendbatches.sh, on a scratch site with a
// stand-in uux that keeps its arguments and standard input (the batch it
// was handed): which articles go into the batch and how, when the batch file
// is emptied and when it is kept, and that a posting queued while the
// sender works is not lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/innd.h"
#include "support/test_support.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
namespace fs = std::filesystem;

// The rnews batch of articles: "#! rnews <bytes>" and the article, each.
std::string RnewsBatch(const std::vector<std::string>& articles) {
  std::string batch;
  for (const std::string& a : articles) batch += "#! rnews " + std::to_string(a.size()) + "\n" + a;
  return batch;
}

const char kFirst[] = "Path: marmots!joe\nSubject: first\nMessage-ID: <1@marmots>\n\nOne.\n";
// With a line that looks like a batch header and no line end at the end:
// the byte count alone delimits an article.
const char kSecond[] = "Path: marmots!ann\nSubject: second\nMessage-ID: <2@marmots>\n\n#! rnews 3\nlast";

// A site: drello.cfg, two articles in the news tree, a batch folder, and
// stand-ins for Taylor's uux and uustat in bin/. uux writes its arguments
// to uux.args and queues its input (the job) as queue/<system>/001, 002,
// ...; it fails when the file uux.fail exists, and when uux.accepts holds a
// number of jobs the system's queue has reached. uustat -s <system> writes
// its arguments to uustat.args and lists one line per job of that queue,
// as Taylor's does; it fails when uustat.fail exists.
class SenderSite : public TempDir {
 public:
  SenderSite() {
    for (const char* d : {"lib/news", "spool/batch", "spool/news", "spool/uucp/tmp", "news/comp/sys/ibm", "sig", "log", "bin"})
      MakeDir(d);
    WriteFile("drello.cfg", testsupport::SiteConfig(path(), "marmots.example.org", "marmots"));
    WriteFile("news/comp/sys/ibm/1", kFirst);
    WriteFile("news/comp/sys/ibm/2", kSecond);
    WriteFile("bin/uux",
              "#!/bin/sh\nd=" + path() +
                  "\n[ -e \"$d/uux.fail\" ] && exit 3\nfor a; do last=$a; done\n"
                  "printf '%s\\n' \"$*\" >> \"$d/uux.args\"\n"
                  "[ -e \"$d/uux.slow\" ] && { : > \"$d/uux.running\"; sleep 1; }\n"
                  "q=$d/queue/${last%%!*}\nmkdir -p \"$q\"\nn=$(ls \"$q\" | wc -l)\n"
                  "[ -e \"$d/uux.accepts\" ] && [ \"$n\" -ge \"$(cat \"$d/uux.accepts\")\" ] && exit 4\n"
                  "cat > \"$q/$(printf %03d $((n + 1)))\"\n");
    WriteFile("bin/uustat",
              "#!/bin/sh\nd=" + path() +
                  "\nprintf '%s\\n' \"$*\" >> \"$d/uustat.args\"\n[ -e \"$d/uustat.fail\" ] && exit 1\n"
                  "for a; do last=$a; done\n[ -d \"$d/queue/$last\" ] || exit 0\n"
                  "for job in $(ls \"$d/queue/$last\"); do\n"
                  "  echo \"$last.NQP2CEMA$job $last root 12-17 08:43 Executing rnews (sending 426 bytes)\"\ndone\n");
    for (const char* program : {"bin/uux", "bin/uustat"}) chmod((*this / program).c_str(), 0755);
  }
  std::string Article(int n) const { return path() + "/news/comp/sys/ibm/" + std::to_string(n); }
  // The jobs queued for a system, in the order they were queued.
  std::vector<std::string> Jobs(const std::string& system) const {
    std::vector<std::string> jobs;
    if (!Exists("queue/" + system)) return jobs;
    for (const std::string& name : Names("queue/" + system)) jobs.push_back(ReadFile("queue/" + system + "/" + name));
    return jobs;
  }
  // Puts n jobs into a system's queue, as if queued before.
  void Queue(const std::string& system, int n) const {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d", i);
      WriteFile("queue/" + system + "/" + name, "#! rnews 0\n");
    }
  }

  RunOptions SendOptions(const std::vector<std::string>& args) const {
    RunOptions o;
    o.args = {SENDBATCHES};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.env = {"DRELLO=" + path(), "UUX=" + path() + "/bin/uux", "UUSTAT=" + path() + "/bin/uustat"};
    return o;
  }
  RunResult Send(const std::vector<std::string>& args = {}) const {
    return testsupport::RunProgram("/bin/sh", SendOptions(args));
  }
};

// A listed article goes once however often it is listed; a path that is
// gone is passed over; a path outside the news folder (also one that leads
// out through "..") is refused with a message; a path with a drive letter
// is found on the drive's folder. The batch file is emptied, its lock file
// stays.
TEST(SendBatches, BuildsOneRnewsBatchOfTheListedArticles) {
  SenderSite site;
  site.WriteFile("secret", "not news\n");
  testsupport::ScopedEnv drive("DRELLO_DRIVE_E", site.path().c_str());
  site.WriteFile("spool/batch/ferret", site.Article(1) + "\n" + site.Article(2) + "\r\n" + site.Article(1) +
                                           "\n" + site.Article(7) + "\n" + site.path() + "/secret\n" +
                                           site.path() + "/news/../secret\n\n" + "E:\\news\\comp\\sys\\ibm\\2\n");
  RunResult run = site.Send({"-I", "/srv/uucp/config"});
  // Paths it did not send (and empties away) are named, and the status says so.
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(site.Jobs("ferret"), std::vector<std::string>{RnewsBatch({kFirst, kSecond})});
  EXPECT_EQ(site.ReadFile("uux.args"), "-I /srv/uucp/config -p -r -z ferret!rnews\n");
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), "");
  EXPECT_EQ(site.Names("spool/batch"), (std::vector<std::string>{"ferret", "ferret.lock"}));
  EXPECT_NE(run.output.find("ferret: 2 of 7 listed articles queued for ferret!rnews"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(site.path() + "/secret is not in the news folder, not sent"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(site.path() + "/news/../secret is not in the news folder, not sent"), std::string::npos)
      << run.output;
}

// Nothing outside the news folder is ever sent or emptied: a batch file or a
// lock that is a link (to a file of root's, say) or no regular file is not
// used at all, and an article reached through a link at any level below
// the news folder is refused by name (artsend refuses to file through one).
// No case hangs, and each ends with status 1.
TEST(SendBatches, LinksAndOddFilesAreNeverFollowed) {
  struct Case {
    const char* what;
    std::function<void(SenderSite&)> spoil;
    const char* message;
    bool batch_kept;  // else emptied, the first article sent
  } cases[] = {
      {"the batch file a link", [](SenderSite& s) {
         s.WriteFile("secret", s.Article(1) + "\n");
         unlink((s / "spool/batch/ferret").c_str());
         symlink((s / "secret").c_str(), (s / "spool/batch/ferret").c_str());
       }, "is not a regular file", true},
      {"the lock a FIFO", [](SenderSite& s) { mkfifo((s / "spool/batch/ferret.lock").c_str(), 0666); },
       "ferret.lock is not a regular file", true},
      {"the lock a folder", [](SenderSite& s) { s.MakeDir("spool/batch/ferret.lock"); },
       "ferret.lock is not a regular file", true},
      {"the lock a link", [](SenderSite& s) {
         symlink((s / "secret").c_str(), (s / "spool/batch/ferret.lock").c_str());
       }, "ferret.lock is not a regular file", true},
      {"an article a link to a secret", [](SenderSite& s) {
         unlink(s.Article(2).c_str());
         symlink((s / "secret").c_str(), s.Article(2).c_str());
       }, "/news/comp/sys/ibm/2 is reached through a symbolic link", false},
      {"a group folder a link", [](SenderSite& s) {
         s.MakeDir("elsewhere/sys/ibm");
         s.WriteFile("elsewhere/sys/ibm/2", "secret\n");
         s.WriteFile("news/comp/sys/ibm/3", "also\n");
         fs::rename(s / "news/comp/sys", s / "moved");
         fs::create_directory_symlink(s / "elsewhere/sys", s / "news/comp/sys");
         s.MakeDir("news/comp/real/ibm");
       }, "/news/comp/sys/ibm/2 is reached through a symbolic link", false},
      {"a last line cut short", [](SenderSite& s) {
         s.WriteFile("spool/batch/ferret", s.Article(1) + "\n" + s.Article(2));
       }, "the last line of " , false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SenderSite site;
    site.WriteFile("secret", "root only\n");
    site.WriteFile("spool/batch/ferret", site.Article(1) + "\n" + site.Article(2) + "\n");
    site.WriteFile("spool/batch/gnu", site.Article(1) + "\n");
    c.spoil(site);
    if (std::string(c.what) == "a group folder a link") {
      // The articles that still lie in the real tree are listed where they lie.
      site.WriteFile("news/comp/real/ibm/1", kFirst);
      site.WriteFile("spool/batch/ferret", site.path() + "/news/comp/real/ibm/1\n" + site.Article(2) + "\n");
      site.WriteFile("spool/batch/gnu", site.path() + "/news/comp/real/ibm/1\n");
    }
    std::string batch_before = site.ReadFile("secret");
    RunResult run = site.Send();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(site.ReadFile("secret"), batch_before);
    EXPECT_EQ(site.Jobs("gnu"), std::vector<std::string>{RnewsBatch({kFirst})});  // the other neighbour is sent
    if (c.batch_kept) {
      EXPECT_EQ(site.Jobs("ferret").size(), 0u) << run.output;
    } else {
      EXPECT_EQ(site.Jobs("ferret"), std::vector<std::string>{RnewsBatch({kFirst})}) << run.output;
      EXPECT_EQ(site.ReadFile("spool/batch/ferret"), "");
    }
  }
}

// A lock file the sender makes serves every poster: it has the batch file's
// permissions and is readable by all, whatever the sender's umask.
TEST(SendBatches, ALockFileItMakesIsReadableByAll) {
  SenderSite site;
  site.WriteFile("spool/batch/ferret", site.Article(1) + "\n");
  chmod((site / "spool/batch/ferret").c_str(), 0664);
  RunOptions o = site.SendOptions({});
  o.args = {"-c", "umask 077; exec /bin/sh \"$0\"", SENDBATCHES};
  RunResult run = testsupport::RunProgram("/bin/sh", o);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  struct stat st;
  ASSERT_EQ(stat((site / "spool/batch/ferret.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

// Every neighbour's batch file is its own job; only the systems named when
// some are; a neighbour whose articles are all gone gets no job and an
// empty batch file, one with an empty batch file no job either.
TEST(SendBatches, OneJobPerNeighbour) {
  SenderSite site;
  site.WriteFile("spool/batch/ferret", site.Article(1) + "\n");
  site.WriteFile("spool/batch/gnu", site.Article(2) + "\n" + site.Article(1) + "\n");
  site.WriteFile("spool/batch/owl", site.Article(9) + "\n");
  site.WriteFile("spool/batch/yak", "");

  RunResult named = site.Send({"gnu"});
  EXPECT_EQ(named.exit_code, 0) << named.output;
  EXPECT_EQ(site.ReadFile("uux.args"), "-p -r -z gnu!rnews\n");
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), site.Article(1) + "\n");

  RunResult all = site.Send();
  EXPECT_EQ(all.exit_code, 0) << all.output;
  EXPECT_EQ(site.ReadFile("uux.args"), "-p -r -z gnu!rnews\n-p -r -z ferret!rnews\n");
  EXPECT_EQ(site.Jobs("ferret"), std::vector<std::string>{RnewsBatch({kFirst})});
  EXPECT_EQ(site.Jobs("gnu"), std::vector<std::string>{RnewsBatch({kSecond, kFirst})});
  for (const char* system : {"ferret", "gnu", "owl", "yak"})
    EXPECT_EQ(site.ReadFile(std::string("spool/batch/") + system), "") << system;
  EXPECT_NE(all.output.find("owl: none of the 1 listed articles is there any more"), std::string::npos)
      << all.output;
  EXPECT_NE(all.output.find("yak: nothing to send"), std::string::npos) << all.output;
}

// When uux fails, or an article cannot be read, or the system name would
// not be a UUCP name, the batch file stays byte for byte as it was and the
// exit status says so; the next run sends it.
TEST(SendBatches, AFailureKeepsTheBatchFile) {
  SenderSite site;
  const std::string listed = site.Article(1) + "\n" + site.Article(2) + "\n";
  site.WriteFile("spool/batch/ferret", listed);
  site.WriteFile("uux.fail", "");
  RunResult failed = site.Send();
  EXPECT_EQ(failed.exit_code, 1) << failed.output;
  EXPECT_NE(failed.output.find("ferret: uux failed (exit status 3), batch file kept"), std::string::npos)
      << failed.output;
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), listed);

  if (geteuid() == 0) {
    // Unreadable to the sender: run as nobody.
    chmod(site.Article(2).c_str(), 0600);
    site.OpenToAll();
    unlink((site / "uux.fail").c_str());
    for (const char* d : {"news", "news/comp", "news/comp/sys", "news/comp/sys/ibm", "spool", "spool/batch"})
      chmod((site / d).c_str(), 0777);
    chmod((site / "spool/batch/ferret").c_str(), 0666);
    RunOptions o = site.SendOptions({});
    o.unprivileged = true;
    RunResult unreadable = testsupport::RunProgram("/bin/sh", o);
    EXPECT_EQ(unreadable.exit_code, 1) << unreadable.output;
    EXPECT_NE(unreadable.output.find("cannot read " + site.Article(2)), std::string::npos) << unreadable.output;
    EXPECT_EQ(site.ReadFile("spool/batch/ferret"), listed);
    EXPECT_EQ(site.Jobs("ferret").size(), 0u);
    chmod(site.Article(2).c_str(), 0644);
  }
  unlink((site / "uux.fail").c_str());

  RunResult bad_name = site.Send({"fer ret"});
  EXPECT_EQ(bad_name.exit_code, 1) << bad_name.output;
  EXPECT_NE(bad_name.output.find("fer ret: not a UUCP system name"), std::string::npos) << bad_name.output;

  RunResult again = site.Send();
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(site.Jobs("ferret"), std::vector<std::string>{RnewsBatch({kFirst, kSecond})});
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), "");
}

// A posting queued while the sender builds and queues a batch waits for the
// batch file's lock, so its line comes after the file was emptied and goes
// with the next batch rather than being lost.
TEST(SendBatches, APostingWhileSendingIsKeptForTheNextBatch) {
  SenderSite site;
  site.WriteFile("lib/news/active", "comp.sys.ibm;world;30;1;2\n");
  site.WriteFile("lib/news/headers", "From:\nSubject:\nNewsgroups:\nMessage-ID:\nDate:\n");
  site.WriteFile("lib/news/seq", "0041\n");
  site.WriteFile("lib/news/sys", "marmots:all\nferret:comp\n");
  site.WriteFile("spool/batch/ferret", site.Article(1) + "\n");
  site.WriteFile("uux.slow", "");

  pid_t sender = fork();
  if (sender == 0) {
    RunResult run = site.Send();
    _exit(run.exit_code);
  }
  // The stand-in uux runs (for a second) while the sender holds the lock.
  for (int i = 0; i < 200 && !site.Exists("uux.running"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(site.Exists("uux.running"));
  RunOptions post;
  post.args = {"post", site.path() + "/spool/uucp/tmp/t1", "comp.sys.ibm", "During", "Body."};
  post.env = {"DRELLO=" + site.path()};
  RunResult posted = testsupport::RunProgram(testsupport::ProgramPath("artsend_file"), post);
  int status = 0;
  waitpid(sender, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(posted.exit_code, 0) << posted.output;
  EXPECT_EQ(site.Jobs("ferret"), std::vector<std::string>{RnewsBatch({kFirst})});
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), site.Article(3) + "\n") << posted.output;
}

const char kThird[] = "Path: marmots!joe\nSubject: third\nMessage-ID: <3@marmots>\n\nThree.\n";
// A cross-post, filed in two groups: the same article under two paths.
const char kCross[] =
    "Path: marmots!joe\nNewsgroups: comp.sys.ibm,misc.test\nSubject: both\nMessage-ID:\n <4@marmots>\n\nTwice.\n";

// The sender's limits from lib/news/batcher.cfg: a batch file larger than
// the size goes as several jobs (an article larger than the size alone in
// a job of its own), a neighbour's line overrides the default key by key,
// the jobs limit counts the jobs uustat lists, and a uux failure stops the
// run. Afterwards the batch file holds exactly the lines whose articles
// were not queued, as they were written, in their order; a cross-post
// listed under two paths goes once.
TEST(SendBatches, LimitsSplitAndHoldBackJobs) {
  const size_t two = RnewsBatch({kFirst, kSecond}).size();
  const size_t all = RnewsBatch({kFirst, kSecond, kThird}).size();
  // Batch lines: "ibm/3" is an article of comp.sys.ibm, "test/1" of
  // misc.test; a "\r" at the end is written as a CR LF line end.
  struct Case {
    const char* what;
    std::string config;  // batcher.cfg; none when empty
    std::vector<std::string> lines;
    int waiting = 0;      // jobs queued for ferret before the run
    int uux_accepts = -1;  // jobs in ferret's queue at which uux fails; -1: never
    std::vector<std::vector<const char*>> jobs;  // the articles of each job queued in this run
    std::vector<std::string> kept;               // the batch file's lines afterwards
    int status = 0;
    std::string said = "";
  } cases[] = {
      {"no batcher.cfg: one job", "", {"ibm/1", "ibm/2", "ibm/3"}, 0, -1, {{kFirst, kSecond, kThird}}, {}, 0,
       "ferret: 3 of 3 listed articles queued for ferret!rnews (" + std::to_string(all) + " bytes)"},
      {"split at the size", "default size=" + std::to_string(two) + "\n", {"ibm/1", "ibm/2", "ibm/3"}, 0, -1,
       {{kFirst, kSecond}, {kThird}}, {}, 0, "ferret: 3 of 3 listed articles queued for ferret!rnews (2 jobs, "},
      {"one byte less: every article alone", "ferret size=" + std::to_string(two - 1) + "\n",
       {"ibm/1", "ibm/2", "ibm/3"}, 0, -1, {{kFirst}, {kSecond}, {kThird}}, {}, 0, "(3 jobs, "},
      {"articles larger than the size go alone", "default size=10\n", {"ibm/1", "ibm/2", "ibm/3"}, 0, -1,
       {{kFirst}, {kSecond}, {kThird}}, {}, 0, "(3 jobs, "},
      {"the neighbour's line overrides the default", "# limits\ndefault size=10 jobs=1\n\nferret size=0  # whole\n",
       {"ibm/1", "ibm/2", "ibm/3"}, 0, -1, {{kFirst, kSecond, kThird}}, {}, 0, ""},
      {"another neighbour's line does not count", "default size=0\ngnu size=10\n", {"ibm/1", "ibm/2"}, 0, -1,
       {{kFirst, kSecond}}, {}, 0, ""},
      {"the old form: system and command", "ferret\trnews\r\n", {"ibm/1", "ibm/2"}, 0, -1, {{kFirst, kSecond}},
       {}, 0, ""},
      {"the jobs limit holds the rest back", "default size=10 jobs=3\n", {"ibm/1", "ibm/2\r", "ibm/3", "ibm/2"}, 1,
       -1, {{kFirst}, {kSecond}}, {"ibm/3"}, 0, "ferret: 3 jobs wait for ferret (jobs=3); 1 lines stay"},
      {"the jobs limit reached already: the file stays", "default size=10 jobs=2\n", {"ibm/1", "ibm/2\r", "ibm/1"},
       2, -1, {}, {"ibm/1", "ibm/2\r", "ibm/1"}, 0, "ferret: 2 jobs wait for ferret (jobs=2); 3 lines stay"},
      {"uux fails on the second job", "default size=10\n", {"ibm/1", "ibm/2\r", "ibm/1", "gone/7", "ibm/3"}, 0, 1,
       {{kFirst}}, {"ibm/2\r", "ibm/3"}, 1, "uux failed (exit status 4) on job 2 of 3"},
      {"uux fails on the first job", "default size=10\n", {"ibm/1", "ibm/2"}, 0, 0, {}, {"ibm/1", "ibm/2"}, 1,
       "ferret: uux failed (exit status 4), batch file kept"},
      {"a cross-post goes once", "", {"ibm/4", "ibm/1", "test/1", "ibm/4"}, 0, -1, {{kCross, kFirst}}, {}, 0,
       "ferret: 2 of 4 listed articles queued"},
      {"a cross-post held back keeps both its lines", "default size=10 jobs=1\n", {"ibm/1", "ibm/4", "test/1\r"}, 0,
       -1, {{kFirst}}, {"ibm/4", "test/1\r"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SenderSite site;
    site.WriteFile("news/comp/sys/ibm/3", kThird);
    site.WriteFile("news/comp/sys/ibm/4", kCross);
    site.WriteFile("news/misc/test/1", kCross);
    if (!c.config.empty()) site.WriteFile("lib/news/batcher.cfg", c.config);
    auto listing = [&](const std::vector<std::string>& lines) {
      std::string text;
      for (std::string line : lines) {
        std::string end = "\n";
        if (line.back() == '\r') {
          line.pop_back();
          end = "\r\n";
        }
        text += site.path() + (line.rfind("test/", 0) == 0 ? "/news/misc/" : "/news/comp/sys/") + line + end;
      }
      return text;
    };
    site.WriteFile("spool/batch/ferret", listing(c.lines));
    site.Queue("ferret", c.waiting);
    if (c.uux_accepts >= 0) site.WriteFile("uux.accepts", std::to_string(c.uux_accepts) + "\n");
    RunResult run = site.Send({"-I", "/srv/uucp/config", "ferret"});
    EXPECT_EQ(run.exit_code, c.status) << run.output;
    std::vector<std::string> jobs = site.Jobs("ferret");
    std::vector<std::string> expected(jobs.begin(), jobs.begin() + std::min<size_t>(c.waiting, jobs.size()));
    for (const auto& articles : c.jobs) expected.push_back(RnewsBatch({articles.begin(), articles.end()}));
    EXPECT_EQ(jobs, expected) << run.output;
    EXPECT_EQ(site.ReadFile("spool/batch/ferret"), listing(c.kept)) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    // uustat is asked only for a jobs limit, with uux's configuration.
    if (c.config.find("jobs=") != std::string::npos) {
      EXPECT_EQ(site.ReadFile("uustat.args"), "-I /srv/uucp/config -s ferret\n");
    } else {
      EXPECT_FALSE(site.Exists("uustat.args"));
    }
  }
}

// compress=gzip: each job is "#! cunbatch" and the gzip stream of its rnews
// batch; the size limit counts the batch before compression.
TEST(SendBatches, GzipJobsUnpackToTheRnewsBatches) {
  SenderSite site;
  site.WriteFile("news/comp/sys/ibm/3", kThird);
  site.WriteFile("lib/news/batcher.cfg",
                 "default compress=none\nferret compress=gzip size=" + std::to_string(RnewsBatch({kFirst, kSecond}).size()) +
                     "\n");
  site.WriteFile("spool/batch/ferret", site.Article(1) + "\n" + site.Article(2) + "\n" + site.Article(3) + "\n");
  site.WriteFile("spool/batch/gnu", site.Article(3) + "\n");
  RunResult run = site.Send();
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("ferret: 3 of 3 listed articles queued for ferret!rnews (2 jobs, "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(" bytes, gzip)"), std::string::npos) << run.output;
  std::vector<std::string> jobs = site.Jobs("ferret");
  ASSERT_EQ(jobs.size(), 2u);
  const std::string expected[] = {RnewsBatch({kFirst, kSecond}), RnewsBatch({kThird})};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(jobs[i].rfind("#! cunbatch\n\x1f\x8b", 0), 0u) << jobs[i];
    RunOptions gunzip;
    gunzip.args = {"-dc"};
    gunzip.input = jobs[i].substr(12);
    RunResult unpacked = testsupport::RunProgram("/bin/gzip", gunzip);
    EXPECT_EQ(unpacked.exit_code, 0);
    EXPECT_EQ(unpacked.output, expected[i]);
  }
  EXPECT_EQ(site.Jobs("gnu"), std::vector<std::string>{RnewsBatch({kThird})}) << "the default: not compressed";
}

// A line of batcher.cfg that cannot be read is named with the file and its
// line number; nothing is sent to anyone and every batch file stays. So
// does a jobs limit when uustat cannot count the jobs.
TEST(SendBatches, ABadBatcherCfgLineSendsNothing) {
  struct Case {
    std::string config;
    std::string said;  // after "<file> line "
  } cases[] = {
      {"default size=100\nferret sise=100\n", "2: unknown key \"sise\" (size, compress, jobs)"},
      {"ferret size=10k\n", "1: size=10k: not a whole number"},
      {"ferret size=-1\n", "1: size=-1: not a whole number"},
      {"ferret jobs=1234567890123456\n", "1: jobs=1234567890123456: not a whole number (at most 15 digits)"},
      {"ferret compress=bzip2\n", "1: compress=bzip2: none or gzip"},
      {"ferret size=1 size=2\n", "1: size is given twice"},
      {"ferret size=1\n# again\nferret jobs=2\n", "3: ferret has a line already (line 1)"},
      {"default size=1\ndefault jobs=1\n", "2: default has a line already (line 1)"},
      {"ferret\tuux\n", "1: \"uux\" is not a key=value word (size, compress, jobs) nor the command rnews"},
      {"default rnews\n", "1: the default line takes key=value words only"},
      {"ferret size\n", "1: \"size\" is not a key=value word"},
      {"ferret =1\n", "1: \"=1\" is not a key=value word"},
      {"fer/ret size=1\n", "1: \"fer/ret\" is not a UUCP system name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    SenderSite site;
    site.WriteFile("lib/news/batcher.cfg", c.config);
    const std::string listed = site.Article(1) + "\n";
    site.WriteFile("spool/batch/ferret", listed);
    site.WriteFile("spool/batch/gnu", listed);
    RunResult run = site.Send();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("sendbatches: " + site.path() + "/lib/news/batcher.cfg line " + c.said),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(site.Exists("queue")) << run.output;
    EXPECT_EQ(site.ReadFile("spool/batch/ferret"), listed);
    EXPECT_EQ(site.ReadFile("spool/batch/gnu"), listed);
  }

  SenderSite site;
  mkfifo((site / "lib/news/batcher.cfg").c_str(), 0644);
  site.WriteFile("spool/batch/ferret", site.Article(1) + "\n");
  RunResult fifo = site.Send();
  EXPECT_EQ(fifo.exit_code, 1) << fifo.output;
  EXPECT_NE(fifo.output.find("batcher.cfg is not a regular file, nothing sent"), std::string::npos) << fifo.output;
  unlink((site / "lib/news/batcher.cfg").c_str());

  site.WriteFile("lib/news/batcher.cfg", "ferret jobs=5\n");
  site.WriteFile("uustat.fail", "");
  RunResult uncounted = site.Send();
  EXPECT_EQ(uncounted.exit_code, 1) << uncounted.output;
  EXPECT_NE(uncounted.output.find("ferret: uustat cannot count the jobs waiting for ferret (exit status 1), batch file kept"),
            std::string::npos)
      << uncounted.output;
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), site.Article(1) + "\n");
  EXPECT_FALSE(site.Exists("queue"));
}

// The time now as a Date line's value (RFC 5322).
std::string DateNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

// INN's rnews takes the gzip "#! cunbatch" jobs the sender makes: every
// article of a batch file sent as two compressed jobs is filed by a private
// innd, the cross-post in both its groups.
TEST(SendBatches, InnsRnewsFilesTheGzipJobs) {
  for (const char* tool : {"/usr/lib/news/bin/rnews", "/usr/lib/news/bin/innd", "/bin/gzip"}) {
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (tools/install-deps.sh installs it)";
  }
  if (geteuid() != 0) GTEST_SKIP() << "innd runs as the user news: starting it needs root";
  TempDir news_scratch;
  testsupport::Innd innd(news_scratch, SYSLOG_SHIM);
  ASSERT_EQ(innd.Start({"comp.sys.ibm", "misc.test"}, "ferret"), "") << "INN could not be started";

  SenderSite site;
  auto article = [](const std::string& n, const std::string& groups) {
    return "Path: marmots!joe\nFrom: joe@marmots.example.org (Joe Sample)\nNewsgroups: " + groups +
           "\nSubject: Batch " + n + "\nDate: " + DateNow() + "\nMessage-ID: <" + n +
           ".gz@marmots.example.org>\n\nArticle " + n + " of a compressed batch.\n";
  };
  const std::vector<std::string> articles = {article("1", "comp.sys.ibm"), article("2", "comp.sys.ibm"),
                                             article("3", "comp.sys.ibm,misc.test")};
  for (size_t i = 0; i < articles.size(); ++i) site.WriteFile("news/comp/sys/ibm/" + std::to_string(i + 1), articles[i]);
  site.WriteFile("news/misc/test/1", articles[2]);
  site.WriteFile("lib/news/batcher.cfg",
                 "ferret compress=gzip size=" + std::to_string(RnewsBatch({articles[0], articles[1]}).size()) + "\n");
  site.WriteFile("spool/batch/ferret", site.Article(1) + "\n" + site.Article(2) + "\n" + site.Article(3) + "\n" +
                                           site.path() + "/news/misc/test/1\n");
  RunResult sent = site.Send();
  ASSERT_EQ(sent.exit_code, 0) << sent.output;
  std::vector<std::string> jobs = site.Jobs("ferret");
  ASSERT_EQ(jobs.size(), 2u) << sent.output;

  for (const std::string& job : jobs) {
    RunOptions rnews;
    rnews.env = {"INNCONF=" + innd.InnConf()};
    rnews.input = job;
    RunResult filed = testsupport::RunProgram("/usr/lib/news/bin/rnews", rnews);
    EXPECT_EQ(filed.exit_code, 0) << filed.output;
  }
  for (size_t i = 0; i < articles.size(); ++i) {
    const std::string id = "<" + std::to_string(i + 1) + ".gz@marmots.example.org>";
    std::string stored;
    for (int tries = 0; tries < 100 && stored.empty(); ++tries) {
      stored = innd.Article(id);
      if (stored.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(stored, "") << id << " is not on INN\n" << innd.Log();
    EXPECT_NE(stored.find("\nArticle " + std::to_string(i + 1) + " of a compressed batch.\n"), std::string::npos)
        << stored;
    EXPECT_NE(stored.find("Path: ferret!marmots!joe\n"), std::string::npos) << stored;
  }
  const std::string cross = innd.Article("<3.gz@marmots.example.org>");
  EXPECT_NE(cross.find("comp.sys.ibm:"), std::string::npos) << cross;
  EXPECT_NE(cross.find("misc.test:"), std::string::npos) << cross;
}

}  // namespace

// The sender ends as the programs of the suite do: 2 only for a usage
// error, the start-up codes for drello.cfg, 1 when the work cannot be done.
TEST(SendBatches, ExitStatusesAsTheProgramsEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string config;  // drello.cfg; "-" for none
    bool batch_folder;
    int status;
  } cases[] = {
      {"an unknown option", {"-q"}, "", true, 2},
      {"-I without its file", {"-I"}, "", true, 2},
      {"no drello.cfg", {}, "-", true, 14},
      {"no spool value", {}, "news;/srv/news\n", true, 17},
      {"no libdir value", {}, "spool;/srv/spool\nnews;/srv/news\n", true, 18},
      {"no news value", {}, "spool;/srv/spool\nlibdir;/srv/lib\n", true, 20},
      {"a news folder that does not exist", {}, "spool;/srv/spool\nlibdir;/srv/lib\nnews;/nonexistent/news\n", true, 1},
      {"no batch folder", {}, "", false, 1},
      {"nothing to send", {}, "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SenderSite site;
    if (c.config == "-") {
      std::remove((site / "drello.cfg").c_str());
    } else if (!c.config.empty()) {
      site.WriteFile("drello.cfg", c.config);
    }
    if (!c.batch_folder) std::filesystem::remove_all(site / "spool/batch");
    RunOptions options = site.SendOptions(c.args);
    options.cwd = site.path();
    options.separate_stderr = true;
    RunResult run = testsupport::RunProgram("/bin/sh", options);
    EXPECT_EQ(run.exit_code, c.status) << run.output << run.errors;
    if (c.status != 0) {
      EXPECT_NE(run.errors, "") << "a failure says why on standard error";
    }
  }
}
