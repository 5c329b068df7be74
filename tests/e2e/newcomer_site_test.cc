// A site laid out by drello-install and set up as the README's "A day at a
// site" says, used by one ordinary user: the user who posts owns what posting
// writes (the news control files' folder, the news tree, the batch and the
// posting folders), adds a group, makes its folder, posts, sends the batch
// and lists the queue, none of it as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

// Sets "key;" lines of drello.cfg as a user filling it in would.
void FillIn(const TempDir& dir, const std::string& cfg, const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "\n" + dir.ReadFile(cfg);
  for (const auto& [key, value] : keys) {
    size_t at = text.find("\n" + key + ";\n");
    ASSERT_NE(at, std::string::npos) << key << " in\n" << text;
    text.replace(at, key.size() + 3, "\n" + key + ";" + value + "\n");
  }
  dir.WriteFile(cfg, text.substr(1));
}

TEST(NewcomerSite, AnOrdinaryUserPostsSendsAndListsOnAnInstalledSite) {
  if (geteuid() != 0) GTEST_SKIP() << "handing the site to another user needs root";
  TempDir drive;
  drive.OpenToAll();
  // Laid out by drello-install, as root: drive C is the scratch folder.
  RunOptions install;
  install.env = {"DRELLO_DRIVE_C=" + drive.path(), "PATH=/usr/bin:/bin"};
  install.input = "c\n/srv/drello\nY\x1b";
  install.cwd = drive.path();
  RunResult installed = testsupport::RunProgram(testsupport::ProgramPath("drello-install"), install);
  ASSERT_EQ(installed.exit_code, 0) << installed.output;
  const std::string site = drive / "srv/drello";
  FillIn(drive, "srv/drello/drello.cfg",
         {{"sysname", "marmots.example.org"}, {"logname", "marmots"}, {"user", "nobody"}, {"handle", "No Body"}});
  // A group added in active, a neighbour in sys.
  drive.WriteFile("srv/drello/lib/news/active",
                  drive.ReadFile("srv/drello/lib/news/active") + "comp.sys.ibm;world;30;0;0\n");
  drive.WriteFile("srv/drello/lib/news/sys", "ferret:comp,misc\n");
  // The README's hand-over: chown -R <user> of what posting writes.
  for (const char* folder : {"lib/news", "news", "spool/batch", "spool/uucp/tmp", "spool/news"}) {
    for (const auto& entry : fs::recursive_directory_iterator(site + "/" + folder))
      ASSERT_EQ(lchown(entry.path().c_str(), testsupport::kNobody, testsupport::kNobody), 0) << entry.path();
    ASSERT_EQ(chown((site + "/" + folder).c_str(), testsupport::kNobody, testsupport::kNobody), 0) << folder;
  }
  // A stand-in uux that keeps the batch it was handed (Taylor's is not
  // what this test is about), and the installed batch sender.
  drive.WriteFile("bin/uux", "#!/bin/sh\ncat > " + drive / "bin/job" + "\n");
  chmod((drive / "bin/uux").c_str(), 0755);
  chmod((drive / "bin").c_str(), 0777);
  const std::string sender = fs::path(testsupport::BinDir()).parent_path().string() + "/share/drello/sendbatches.sh";
  fs::copy_file(sender, drive / "bin/sendbatches.sh");

  auto as_user = [&](const std::string& program, const std::vector<std::string>& args, const std::string& input = "") {
    RunOptions o;
    o.args = args;
    o.env = {"DRELLO=" + site, "UUX=" + drive / "bin/uux", "USER=", "HANDLE="};
    o.input = input;
    o.cwd = drive.path();
    o.unprivileged = true;
    return testsupport::RunProgram(program, o);
  };
  RunResult made = as_user(testsupport::ProgramPath("grpdirs"), {});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  RunResult posted = as_user(testsupport::ProgramPath("artsend"), {},
                             "ncomp.sys.ibm\nThe road of one article\nFrom marmots to ferret.\n.\ns");
  ASSERT_EQ(posted.exit_code, 0) << posted.output;
  EXPECT_NE(posted.output.find("Posted: comp.sys.ibm #1"), std::string::npos) << posted.output;
  EXPECT_EQ(drive.ReadFile("srv/drello/spool/batch/ferret"), site + "/news/comp/sys/ibm/1\n");

  RunResult sent = as_user("/bin/sh", {drive / "bin/sendbatches.sh"});
  EXPECT_EQ(sent.exit_code, 0) << sent.output;
  EXPECT_NE(drive.ReadFile("bin/job").find("Subject: The road of one article\n"), std::string::npos) << sent.output;
  EXPECT_EQ(drive.ReadFile("srv/drello/spool/batch/ferret"), "") << "emptied once uux took the job";

  RunResult listed = as_user(testsupport::ProgramPath("joblist"), {});
  EXPECT_EQ(listed.exit_code, 0) << listed.output;
  EXPECT_EQ(listed.output.find("Error"), std::string::npos) << listed.output;
}

}  // namespace
