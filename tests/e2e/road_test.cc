// The road of one article, end to end, with two sites on this machine:
// marmots (ours, a DRELLO site) and its neighbour ferret, reached through the
// modem simulator, whose login runs Taylor's uucico as a slave and whose news
// server is a private INN.
//
//   artsend posts an article (standard input as keys) and appends its path
//   to ferret's batch file; sample/sendbatches.sh queues it with uux as an
//   rnews job; joblist and spoolsum show the job in Taylor's queue; dialsys
//   calls ferret, plays the chat script and starts uucico, which sends the
//   job; ferret's uuxqt runs rnews, which hands the batch to ferret's innd.
//   After the call the queue is empty again. The article must
//   arrive whole: ferret's rnews gets exactly "#! rnews <bytes>" and the
//   stored article, and innd holds it under its Message-ID.
//
// Both sites have private Taylor UUCP configurations in the scratch folder
// (given with -I, which needs root); innd has its own in another one.
// Nothing in /etc/uucp, /etc/news or the system's spool is used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialsys/dial_site.h"
#include "support/innd.h"
#include "e2e_support.h"
#include "support/test_support.h"
#include "termtest.h"

namespace {

using e2e::Header;
using e2e::Lines;
using e2e::TaylorConfig;

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

void Executable(const TempDir& dir, const std::string& name, const std::string& text) {
  dir.WriteFile(name, text);
  chmod((dir / name).c_str(), 0755);
}

TEST(Road, AnArticleTravelsFromArtsendToTheNeighboursNewsServer) {
  for (const char* tool : {"/usr/sbin/uucico", "/usr/sbin/uuxqt", "/usr/bin/uux", "/usr/bin/uustat",
                           "/usr/bin/socat", "/usr/bin/flock", "/usr/bin/setpriv", "/usr/lib/news/bin/rnews", "/usr/lib/news/bin/innd"}) {
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (tools/install-deps.sh installs it)";
  }
  if (geteuid() != 0) GTEST_SKIP() << "private Taylor UUCP configurations (-I) need root";
  TempDir dir;
  const std::string s = dir.path();
  const std::string site = s + "/marmots";  // our DRELLO site
  const std::string ours = s + "/uucp";     // our Taylor configuration
  const std::string theirs = s + "/ferret";  // the neighbour

  // Our site: the sample site's control files, the news tree, ferret called
  // through port 0 (the simulator), and Taylor's queue in spool/uucp.
  testsupport::MakeSampleSite(site);
  for (const char* design_queue : {"ferret", "gnu", "marmots"})
    std::filesystem::remove_all(site + "/spool/uucp/" + design_queue);
  // The chat of "A day at a site": a carriage return wakes the neighbour,
  // whose first prompt came at once on connect and was purged with the line.
  dir.WriteFile("marmots/lib/uucp/L.sys",
                "ferret Any HAYES 19200 ATDT5551234 \"\" <CR> ogin: uucp ssword: secret\n");
  dir.WriteFile("marmots/lib/news/sys", "marmots:all\nferret:comp,misc\n");
  RunOptions at_site;
  at_site.env = {"DRELLO=" + site};
  RunResult grpdirs = testsupport::RunProgram(testsupport::ProgramPath("grpdirs"), at_site);
  ASSERT_EQ(grpdirs.exit_code, 0) << grpdirs.output;
  for (const char* sub : {"uucp/pub", "uucp/lock", "ferret/spool", "ferret/pub", "ferret/lock", "work"})
    dir.MakeDir(sub);
  dir.WriteFile("uucp/config", TaylorConfig(ours, "marmots", site + "/spool/uucp"));
  dir.WriteFile("uucp/port", "port relay\ntype pipe\ncommand /usr/bin/socat - " + s + "/modem\n");
  dir.WriteFile("uucp/sys", "system ferret\ntime any\nport relay\nchat \"\"\n");
  // The uucico and uuxqt dialsys starts: Taylor's, with our configuration.
  for (const char* program : {"uucico", "uuxqt"})
    Executable(dir, std::string("bin/") + program,
               std::string("#!/bin/sh\nexec /usr/sbin/") + program + " -I " + ours + "/config \"$@\"\n");

  // The neighbour: Taylor UUCP taking calls from marmots and running its
  // rnews, which keeps a copy of what it gets and hands it to INN's rnews
  // with the private inn.conf.
  TempDir news_scratch;
  testsupport::Innd innd(news_scratch, SYSLOG_SHIM);
  ASSERT_EQ(innd.Start({"comp.sys.ibm", "comp.sys.mac", "misc.test"}, "ferret"), "") << "INN could not be started";
  dir.WriteFile("ferret/config", TaylorConfig(theirs, "ferret", theirs + "/spool"));
  dir.WriteFile("ferret/sys",
                "system marmots\ncalled-login uucp\ncommands rnews\ncommand-path " + theirs + "/bin\n");
  dir.WriteFile("ferret/port", "");
  // uuxqt runs it with the command path alone as PATH.
  Executable(dir, "ferret/bin/rnews",
             "#!/bin/sh\nINNCONF=" + innd.InnConf() + "\nexport INNCONF\n/usr/bin/tee " + theirs +
                 "/rnews.in | /usr/lib/news/bin/rnews\nstatus=$?\necho \"rnews $status\" >> " + theirs +
                 "/rnews.log\nexit $status\n");

  // 1. artsend posts a new article to comp.sys.ibm, keys from standard input.
  RunOptions post = at_site;
  post.input = "ncomp.sys.ibm\nThe road of one article\nFrom marmots to ferret.\n.\ns";
  RunResult posted = testsupport::RunProgram(testsupport::ProgramPath("artsend"), post);
  ASSERT_EQ(posted.exit_code, 0) << posted.output;
  ASSERT_NE(posted.output.find("Posted: "), std::string::npos) << posted.output;
  std::vector<std::string> batch = Lines(dir.ReadFile("marmots/spool/batch/ferret"));
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0], site + "/news/comp/sys/ibm/18");
  const std::string stored = dir.ReadFile("marmots/news/comp/sys/ibm/18");
  const std::string id = Header(stored, "Message-ID");
  ASSERT_NE(id, "") << stored;
  EXPECT_NE(stored.find("From marmots to ferret.\n"), std::string::npos) << stored;

  // Taylor's programs run as the user uucp.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s)) {
    bool program = entry.path().parent_path().filename() == "bin";
    chmod(entry.path().c_str(), entry.is_directory() ? 0777 : program ? 0755 : 0644);
  }
  chmod(s.c_str(), 0777);

  // 2. The batch sender queues the batch file as an rnews job for ferret.
  RunOptions send = at_site;
  send.args = {SENDBATCHES, "-I", ours + "/config"};
  RunResult sent = testsupport::RunProgram("/bin/sh", send);
  ASSERT_EQ(sent.exit_code, 0) << sent.output;
  EXPECT_NE(sent.output.find("ferret: 1 of 1 listed articles queued for ferret!rnews"), std::string::npos)
      << sent.output;
  EXPECT_EQ(dir.ReadFile("marmots/spool/batch/ferret"), "");
  RunOptions uustat;
  uustat.args = {"-I", ours + "/config", "-a"};
  RunResult queued = testsupport::RunProgram("/usr/bin/uustat", uustat);
  EXPECT_NE(queued.output.find("Executing rnews"), std::string::npos) << queued.output;

  // joblist and spoolsum show the job in Taylor's queue (spool/uucp/ferret):
  // the job uustat names ferret.<name>, by root, the batch's 426 bytes,
  // the command rnews; one command file for ferret.
  ASSERT_EQ(queued.output.rfind("ferret.", 0), 0u) << queued.output;
  const std::string job = queued.output.substr(7, queued.output.find(' ') - 7);
  RunResult list = testsupport::RunProgram(testsupport::ProgramPath("joblist"), at_site);
  EXPECT_EQ(list.exit_code, 0) << list.output;
  std::string job_line;
  for (const std::string& line : Lines(list.output))
    if (line.rfind(job + "  ", 0) == 0) job_line = line;
  EXPECT_NE(job_line.find(" root "), std::string::npos) << list.output;
  EXPECT_NE(job_line.find(" 426  "), std::string::npos) << list.output;
  EXPECT_EQ(job_line.substr(job_line.size() < 5 ? 0 : job_line.size() - 5), "rnews") << list.output;
  EXPECT_NE(list.output.find("\nferret:\n" + job + "  "), std::string::npos) << list.output;
  RunResult sum = testsupport::RunProgram(testsupport::ProgramPath("spoolsum"), at_site);
  EXPECT_EQ(sum.exit_code, 0) << sum.output;
  EXPECT_NE(sum.output.find("ferret    1 Cmd     ---        ---"), std::string::npos) << sum.output;

  // 3. dialsys calls ferret: the modem, the chat script, then uucico. The
  // neighbour's login runs uucico in the group uucp, as a UUCP login of a
  // real site does: INN's rnews may be run by that group only.
  dialtest::ModemSim sim(s + "/modem", s + "/sim.log",
                         {"--prompt-ms", "0", "--login", "uucp", "--password", "secret", "--", "/usr/bin/setpriv", "--regid=uucp",
                          "--clear-groups", "/usr/sbin/uucico", "-I", theirs + "/config", "-u", "uucp"});
  termtest::Terminal t(40, 80);
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("dialsys"), "ferret"},
                      {"DRELLO=" + site, "DRELLO_PORT_0=" + s + "/modem", "DRELLO_LOCKDIR=" + ours + "/lock",
                       "PATH=" + s + "/bin:/usr/bin:/bin"},
                      s + "/work"));
  ASSERT_TRUE(t.WaitExit(120000)) << t.Screen();
  EXPECT_EQ(t.exit_code(), 0) << t.Screen();
  auto diagnostics = [&] {
    return t.Screen() + "\n--- modem\n" + sim.Log() + "--- marmots\n" + dir.ReadFile("uucp/Log") +
           "--- ferret\n" + dir.ReadFile("ferret/Log") + "--- innd\n" + innd.Log();
  };

  // 4. ferret's uuxqt, started by its uucico after the call, runs rnews.
  std::string article;
  for (int i = 0; i < 100 && article.empty(); ++i) {
    article = innd.Article(id);
    if (article.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(dir.ReadFile("ferret/rnews.in"), "#! rnews " + std::to_string(stored.size()) + "\n" + stored)
      << diagnostics();
  EXPECT_EQ(dir.ReadFile("ferret/rnews.log"), "rnews 0\n") << diagnostics();
  ASSERT_NE(article, "") << id << " is not on ferret's news server\n" << diagnostics();
  // Whole: innd adds its name to the Path and an Xref line, nothing else.
  std::string expected;
  for (const std::string& line : Lines(stored))
    expected += (line.rfind("Path: ", 0) == 0 ? "Path: ferret!" + line.substr(6) : line) + "\n";
  std::string got;
  for (const std::string& line : Lines(article))
    if (line.rfind("Xref: ", 0) != 0) got += line + "\n";
  EXPECT_EQ(got, expected) << article;
  EXPECT_NE(Header(article, "Xref").find("comp.sys.ibm:"), std::string::npos) << article;
  // The job has left our queue.
  RunResult left = testsupport::RunProgram("/usr/bin/uustat", uustat);
  EXPECT_EQ(left.output, "") << left.output;
  RunResult after = testsupport::RunProgram(testsupport::ProgramPath("joblist"), at_site);
  EXPECT_EQ(after.output.find(job), std::string::npos) << after.output;
}

}  // namespace
