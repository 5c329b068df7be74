// The sample batch sender, sample/sendbatches.sh, on a scratch site with a
// stand-in uux that keeps its arguments and standard input (the batch it
// was handed): which articles go into the batch and how, when the batch file
// is emptied and when it is kept, and that a posting queued while the
// sender works is not lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A site: drello.cfg, two articles in the news tree, a batch folder, and a
// stand-in uux in bin/ that writes its arguments to uux.args and its input to
// job.<system!command>, and fails when the file uux.fail exists.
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
                  "cat > \"$d/job.$last\"\n");
    chmod((*this / "bin/uux").c_str(), 0755);
  }
  std::string Article(int n) const { return path() + "/news/comp/sys/ibm/" + std::to_string(n); }

  RunOptions SendOptions(const std::vector<std::string>& args) const {
    RunOptions o;
    o.args = {SENDBATCHES};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.env = {"DRELLO=" + path(), "UUX=" + path() + "/bin/uux"};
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
  EXPECT_EQ(site.ReadFile("job.ferret!rnews"), RnewsBatch({kFirst, kSecond}));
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
    EXPECT_EQ(site.ReadFile("job.gnu!rnews"), RnewsBatch({kFirst}));  // the other neighbour is sent
    if (c.batch_kept) {
      EXPECT_FALSE(site.Exists("job.ferret!rnews")) << run.output;
    } else {
      EXPECT_EQ(site.ReadFile("job.ferret!rnews"), RnewsBatch({kFirst})) << run.output;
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
  EXPECT_EQ(site.ReadFile("job.ferret!rnews"), RnewsBatch({kFirst}));
  EXPECT_EQ(site.ReadFile("job.gnu!rnews"), RnewsBatch({kSecond, kFirst}));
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
    EXPECT_FALSE(site.Exists("job.ferret!rnews"));
    chmod(site.Article(2).c_str(), 0644);
  }
  unlink((site / "uux.fail").c_str());

  RunResult bad_name = site.Send({"fer ret"});
  EXPECT_EQ(bad_name.exit_code, 1) << bad_name.output;
  EXPECT_NE(bad_name.output.find("fer ret: not a UUCP system name"), std::string::npos) << bad_name.output;

  RunResult again = site.Send();
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(site.ReadFile("job.ferret!rnews"), RnewsBatch({kFirst, kSecond}));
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
  EXPECT_EQ(site.ReadFile("job.ferret!rnews"), RnewsBatch({kFirst}));
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), site.Article(3) + "\n") << posted.output;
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
      {"no news value", {}, "spool;/srv/spool\n", true, 20},
      {"a news folder that does not exist", {}, "spool;/srv/spool\nnews;/nonexistent/news\n", true, 1},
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
    if (c.status != 0) EXPECT_NE(run.errors, "") << "a failure says why on standard error";
  }
}
