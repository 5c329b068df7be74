// dialsys with real Taylor UUCP on both ends: a file queued with uucp for the
// neighbour arrives there after "dialsys ferret", through the simulated modem
// and the login chat. Both ends use private configurations in a scratch
// folder; the uucico and uuxqt that dialsys finds on PATH are small wrappers
// that add "-I config". The caller's uucico takes the line dialsys holds
// through a pipe port whose command (socat) relays to the device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dial_site.h"
#include "support/test_support.h"
#include "termtest.h"

namespace {

using dialtest::ModemSim;

void Executable(const testsupport::TempDir& dir, const std::string& name, const std::string& text) {
  dir.WriteFile(name, text);
  chmod((dir / name).c_str(), 0755);
}

TEST(DialsysUucp, QueuedFileArrivesAtTheNeighbour) {
  for (const char* tool : {"/usr/sbin/uucico", "/usr/sbin/uuxqt", "/usr/bin/uucp", "/usr/bin/socat"}) {
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (tools/install-deps.sh installs it)";
  }
  if (geteuid() != 0) GTEST_SKIP() << "private Taylor UUCP configurations (-I) need root";
  testsupport::TempDir dir;
  const std::string s = dir.path();
  testsupport::MakeSampleSite(s);
  dir.WriteFile("lib/uucp/L.sys", "ferret Any HAYES 19200 ATDT5551234 ogin: uucp ssword: secret\n");
  for (const char* side : {"local", "remote"}) {
    for (const char* sub : {"spool", "pub", "lock"}) dir.MakeDir(std::string(side) + "/" + sub);
  }
  dir.MakeDir("work");
  auto config = [&](const std::string& side, const std::string& node) {
    return "nodename " + node + "\nspool " + s + "/" + side + "/spool\npubdir " + s + "/" + side +
           "/pub\nlockdir " + s + "/" + side + "/lock\nlogfile " + s + "/" + side + "/Log\nstatfile " + s +
           "/" + side + "/Stats\ndebugfile " + s + "/" + side + "/Debug\nsysfile " + s + "/" + side +
           "/sys\nportfile " + s + "/" + side + "/port\n";
  };
  dir.WriteFile("local/config", config("local", "marmots"));
  dir.WriteFile("local/port", "port relay\ntype pipe\ncommand /usr/bin/socat - " + s + "/modem\n");
  dir.WriteFile("local/sys", "system ferret\ntime any\nport relay\nchat \"\"\n");
  dir.WriteFile("remote/config", config("remote", "ferret"));
  dir.WriteFile("remote/sys", "system marmots\ncalled-login uucp\n");
  dir.WriteFile("remote/port", "");
  dir.WriteFile("payload", "hello from marmots\n");
  Executable(dir, "bin/uucico",
             "#!/bin/sh\necho \"uucico $*\" >> " + s + "/ran.log\nexec /usr/sbin/uucico -I " + s +
                 "/local/config \"$@\"\n");
  Executable(dir, "bin/uuxqt",
             "#!/bin/sh\necho \"uuxqt $*\" >> " + s + "/ran.log\nexec /usr/sbin/uuxqt -I " + s +
                 "/local/config \"$@\"\n");
  // Taylor's programs run as the user uucp.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s)) {
    chmod(entry.path().c_str(), entry.is_directory() ? 0777 : (entry.path().string().find("/bin/") !=
                                                                    std::string::npos ? 0755 : 0644));
  }
  chmod(s.c_str(), 0777);

  testsupport::RunOptions queue;
  queue.args = {"-I", s + "/local/config", "-r", s + "/payload", "ferret!~/payload"};
  testsupport::RunResult queued = testsupport::RunProgram("/usr/bin/uucp", queue);
  ASSERT_EQ(queued.exit_code, 0) << queued.output;

  ModemSim sim(s + "/modem", s + "/sim.log",
               {"--login", "uucp", "--password", "secret", "--", "/usr/sbin/uucico", "-I",
                s + "/remote/config", "-u", "uucp"});
  termtest::Terminal t(40, 80);
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("dialsys"), "ferret"},
                      {"DRELLO=" + s, "DRELLO_PORT_0=" + s + "/modem", "DRELLO_LOCKDIR=" + s + "/local/lock",
                       "PATH=" + s + "/bin:/usr/bin:/bin"},
                      s + "/work"));
  ASSERT_TRUE(t.WaitExit(120000));
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_EQ(dir.ReadFile("remote/pub/payload"), "hello from marmots\n")
      << t.Screen() << "\n" << sim.Log() << "\n" << dir.ReadFile("local/Log") << dir.ReadFile("remote/Log");
  EXPECT_EQ(dir.ReadFile("ran.log"), "uucico -sferret\nuuxqt -sferret\n");
  EXPECT_NE(dialtest::After(sim.Log(), "DONE 0").find("AT ATH0"), std::string::npos) << sim.Log();
  EXPECT_TRUE(t.TerminalInNormalMode());
}

// The README's way to watch a call: sample/watch-call.sh lays out a site and
// both ends of Taylor UUCP in a scratch folder, and the file it queues
// arrives at the simulated neighbour through dialsys and its chat.
TEST(DialsysUucp, TheWatchCallRecipeDeliversItsFile) {
  for (const char* tool : {"/usr/sbin/uucico", "/usr/bin/uucp", "/usr/bin/socat"}) {
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (tools/install-deps.sh installs it)";
  }
  if (geteuid() != 0) GTEST_SKIP() << "private Taylor UUCP configurations (-I) need root";
  testsupport::RunOptions run;
  run.args = {WATCH_CALL};
  const std::string programs = testsupport::ProgramPath("dialsys");
  run.env = {"DRELLO_DEMO_BIN=" + programs.substr(0, programs.rfind('/'))};
  testsupport::RunResult r = testsupport::RunProgram("/bin/sh", run);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("LOGIN OK umarmots"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("---- arrived at ferret: Hello from marmots"), std::string::npos) << r.output;
}

}  // namespace
