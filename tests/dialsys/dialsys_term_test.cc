// dialsys on a terminal calling the modem simulator: the screen and its
// colours, verbose output, a chat word that never comes, Esc and Ctrl-C
// during a wait. Each call runs at the real pace of the line (about half a
// minute).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dial_site.h"
#include "support/test_support.h"
#include "termtest.h"

namespace {

using dialtest::ModemSim;
using termtest::PcColor;
using termtest::Terminal;

// Upper limit in milliseconds for one wait, about twice what a normal call takes. A test that
// waits for text and then for the exit may use it twice.
constexpr int kCallMs = 60000;

// Each test gets a fresh fixture, so a ran.log or a lock found at the end comes from that test
// alone. The tests declare the simulator before the terminal. C++ destroys them in reverse, so the
// terminal goes first, then the simulator, and the scratch folder last.
class DialsysCall : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::MakeSampleSite(site_);
    dir_.MakeDir("locks");
    dir_.MakeDir("work");
    // The chat words leave out the first letter, so "ogin:" matches both "login:" and "Login:".
    // The owl entry waits for a word the simulated remote does not send, which gives the failing
    // chat.
    dir_.WriteFile("lib/uucp/L.sys",
                   "# the simulated neighbour\n"
                   "ferret Any HAYES 19200 ATDT5551234 ogin: marmots ssword: secret\n"
                   "owl Any HAYES 2400 ATDT5559876 nothere: marmots\n");
    // Transfer programs that write down how they were started and whether
    // the terminal was in its normal mode meanwhile.
    for (const char* name : {"uucico.exe", "uuxqt.exe"}) {
      // Both scripts append to one file, so it also records their order. The grep prints "icanon"
      // in normal mode and "-icanon" in raw mode; the "--" keeps its pattern, which begins with a
      // dash, from being read as an option.
      dir_.WriteFile(std::string("work/") + name,
                     "#!/bin/sh\necho \"$0 $*\" >> " + dir_ / "ran.log" +
                         "\nstty -a | grep -o -- '-\\?icanon' >> " + dir_ / "ran.log" + "\n");
      chmod((dir_ / "work/" + name).c_str(), 0755);
    }
  }
  // The modem path must be the link each test gives ModemSim, and the lock folder the one the
  // tests list to see whether the line was released.
  std::vector<std::string> Env() const {
    return {"DRELLO=" + site_, "DRELLO_PORT_0=" + dir_ / "modem", "DRELLO_LOCKDIR=" + dir_ / "locks",
            "NO_COLOR="};
  }
  // The working folder matters: the scripts are found there and log themselves as "./uucico.exe".
  bool Start(Terminal& t, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {testsupport::ProgramPath("dialsys")};
    argv.insert(argv.end(), args.begin(), args.end());
    return t.Start(argv, Env(), dir_ / "work");
  }
  // The row that begins with text, or -1.
  static int RowOf(const Terminal& t, const std::string& text) {
    // rfind with position 0 matches only at the start of the row. "Expecting:" in the middle of
    // the dialling row is therefore not found, and the topmost match wins.
    for (int r = 0; r < t.rows(); ++r) {
      if (t.Row(r).rfind(text, 0) == 0) return r;
    }
    return -1;
  }
  static int Fg(const Terminal& t, int row, int col) { return PcColor(t.At(row, col).fg); }

  // Must stay ahead of site_, whose initializer reads dir_.path(); members are initialized in the
  // order they are declared.
  testsupport::TempDir dir_;
  std::string site_ = dir_.path();
};

TEST_F(DialsysCall, CallsChatsHandsOverHangsUpAndRunsUuxqt) {
  ModemSim sim(dir_ / "modem", dir_ / "sim.log", {"--login", "marmots", "--password", "secret"});
  Terminal t(40, 80);
  // The name is given in capitals on purpose: it still finds the "ferret" entry and is shown that
  // way while dialling, but the transfer programs receive it as typed, -sFERRET.
  ASSERT_TRUE(Start(t, {"FERRET"}));
  ASSERT_TRUE(t.WaitExit(kCallMs));
  EXPECT_EQ(t.exit_code(), 0);
  EXPECT_EQ(t.Row(1), "DialSys  DRELLO 1.1 Release 5");
  EXPECT_EQ(t.Row(5), "Pollsys: Calling ferret");
  EXPECT_EQ(t.Row(6), "Press [ESC] to interrupt dialing at any time...");
  int dial = RowOf(t, "Dialing: ");
  // ASSERT, not EXPECT, because a result of -1 would be used as a row number below.
  ASSERT_GE(dial, 0) << t.Screen();
  EXPECT_EQ(t.Row(dial), "Dialing: ferret (ATDT5551234) ... Expecting: \"CONNECT\" Got that!");
  // "Dialing: ferret (ATDT5551234) ... " fills columns 0 to 33, so "Expecting:" starts at 34. "Got
  // that!" covers 55 to 63, and column 58 lies inside it.
  EXPECT_EQ(Fg(t, dial, 34), 14) << "Expecting: in yellow";
  EXPECT_EQ(Fg(t, dial, 58), 10) << "Got that! in light green";
  EXPECT_EQ(t.Row(dial + 1), "Connect! Line Settle...");
  EXPECT_EQ(t.Row(dial + 2), "Expecting: \"ogin:\" Got that!");
  EXPECT_EQ(t.Row(dial + 3), "Expecting: \"ssword:\" Got that!");
  EXPECT_EQ(t.Row(dial + 5), "Calling uucico.exe -sFERRET");
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.TerminalInNormalMode());
  // Comparing the whole file shows that uucico ran before uuxqt and that each ran once.
  EXPECT_EQ(dir_.ReadFile("ran.log"), "./uucico.exe -sFERRET\nicanon\n./uuxqt.exe -sFERRET\nicanon\n")
      << "each started without a shell, the terminal in its normal mode";
  std::string log = sim.Log();
  // Searched as one block, so these events must follow each other with no other line between them.
  EXPECT_NE(log.find("AT AT Z\nAT ATZ\nDIAL ATDT5551234 19200\nCONNECT 19200\nLOGIN OK marmots\n"),
            std::string::npos)
      << log;
  // After the transfer: the hang-up by DTR, then ATH0.
  EXPECT_NE(dialtest::After(log, "LOGIN OK").find("HANGUP\nDTR LOW\nDTR HIGH\nAT ATH0\n"), std::string::npos)
      << log;
  EXPECT_TRUE(dir_.Names("locks").empty());
}

TEST_F(DialsysCall, VerboseShowsTheModemAndTheChat) {
  ModemSim sim(dir_ / "modem", dir_ / "sim.log", {"--login", "marmots", "--password", "secret"});
  // Verbose output is longer and rows 6 to 10 are checked by number from the top, so the screen
  // must be tall enough not to scroll.
  Terminal t(60, 80);
  ASSERT_TRUE(Start(t, {"-x2", "-e", "ferret"}));
  ASSERT_TRUE(t.WaitExit(kCallMs));
  EXPECT_EQ(t.Row(6), "resetting modem...");
  EXPECT_EQ(t.Row(7), "Sending ATZ...AT Z");
  // "Sending ATZ..." fills columns 0 to 13, so the echo begins at 14.
  EXPECT_EQ(Fg(t, 7, 14), 10) << "the modem's echo in light green";
  EXPECT_EQ(t.Row(8), "OK");
  EXPECT_EQ(t.Row(10), "Sending Init: \"ATZ\"...ATZ");
  int got = RowOf(t, "Got:");
  ASSERT_GE(got, 0) << t.Screen();
  EXPECT_EQ(Fg(t, got, 0), 15) << "Got: in white";
  EXPECT_EQ(Fg(t, got, 4), 13) << "what arrives in light magenta";
  int sending = RowOf(t, "Sending: \"marmots\"");
  EXPECT_GE(sending, 0) << t.Screen();
  EXPECT_GE(RowOf(t, "Sending: \"********\""), 0) << "the password hidden\n" << t.Screen();
  // Searches the whole screen, since the password could also show in an echo or in the verbose
  // output, not just in the masked row.
  EXPECT_EQ(t.Screen().find("secret"), std::string::npos) << t.Screen();
  EXPECT_NE(sim.Log().find("LOGIN OK marmots"), std::string::npos) << "the password itself was sent";
  EXPECT_GE(RowOf(t, "Calling uucico.exe -sferret -x2"), 0) << t.Screen();
  EXPECT_EQ(dir_.ReadFile("ran.log"), "./uucico.exe -sferret -x2\nicanon\n") << "-e: no uuxqt";
}

TEST_F(DialsysCall, ChatWordThatNeverComesHangsUp) {
  // Must be written before dialsys starts; the short timeout keeps the wait for the missing word
  // brief.
  dir_.WriteFile("drello.cfg", testsupport::SiteConfig(site_, "marmots.example.org", "marmots") + "timeout;2\n");
  ModemSim sim(dir_ / "modem", dir_ / "sim.log", {"--login", "marmots", "--password", "secret"});
  Terminal t(40, 80);
  ASSERT_TRUE(Start(t, {"owl"}));
  ASSERT_TRUE(t.WaitExit(kCallMs));
  EXPECT_EQ(t.exit_code(), 1) << "a failed call";
  int row = RowOf(t, "Expecting: \"nothere:\"");
  ASSERT_GE(row, 0) << t.Screen();
  EXPECT_EQ(t.Row(row), "Expecting: \"nothere:\" Error: didn't get \"nothere:\"");
  // The quoted word ends at column 20 and "Error:" starts at 22, so 23 is inside the error text.
  EXPECT_EQ(Fg(t, row, 23), 12) << "the error line in light red";
  EXPECT_FALSE(dir_.Exists("ran.log")) << "no transfer program after a failed call";
  // After gives an empty string when the marker is missing, so this also fails if the call never
  // connected.
  EXPECT_NE(dialtest::After(sim.Log(), "CONNECT").find("HANGUP"), std::string::npos) << sim.Log();
  EXPECT_TRUE(dir_.Names("locks").empty());
  EXPECT_TRUE(t.CursorVisible());
}

// A remote that prompts at once on connect, as getty and `uucico -l` do: the
// prompt is purged with the line after the settle, so only a chat that wakes
// the remote with a carriage return first logs in.
TEST_F(DialsysCall, ACarriageReturnFirstWakesARemoteThatPromptedAtConnect) {
  dir_.WriteFile("drello.cfg", testsupport::SiteConfig(site_, "marmots.example.org", "marmots") + "timeout;5\n");
  struct Case {
    const char* chat;
    bool logs_in;
  } cases[] = {
      {"\"\" <CR> ogin: marmots ssword: secret", true},
      {"ogin: marmots ssword: secret", false},
  };
  // Both cases share one folder, so each pass rewrites L.sys and clears or renames what the pass
  // before left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chat);
    dir_.WriteFile("lib/uucp/L.sys", std::string("ferret Any HAYES 19200 ATDT5551234 ") + c.chat + "\n");
    // Without this the ran.log of the first case, which logs in, would make the second look as if
    // it had too. On the first pass there is nothing to delete and the result is ignored.
    std::remove((dir_ / "ran.log").c_str());
    // A log for each case keeps the second from finding the first one's LOGIN OK. Passing
    // --prompt-ms here stops ModemSim from adding its own 3000.
    ModemSim sim(dir_ / "modem", dir_ / (std::string("sim-") + (c.logs_in ? "cr" : "plain") + ".log"),
                 {"--prompt-ms", "0", "--login", "marmots", "--password", "secret"});
    Terminal t(40, 80);
    ASSERT_TRUE(Start(t, {"ferret"}));
    ASSERT_TRUE(t.WaitExit(kCallMs));
    EXPECT_EQ(sim.Log().find("LOGIN OK marmots") != std::string::npos, c.logs_in) << sim.Log() << t.Screen();
    EXPECT_EQ(dir_.Exists("ran.log"), c.logs_in) << t.Screen();
    if (c.logs_in) {
      // Four quotes in a row: the chat's empty word is itself written as two quotes, and the
      // screen puts quotes around it.
      EXPECT_NE(t.Screen().find("Expecting: \"\"\"\" <CR> Sequence: 1"), std::string::npos) << t.Screen();
    } else {
      EXPECT_GE(RowOf(t, "Expecting: \"ogin:\" Error: didn't get \"ogin:\""), 0) << t.Screen();
    }
  }
}

// After the transfer programs one line says how each ended, when it was not
// with 0, in the error colour; a host's program is named by its path.
TEST_F(DialsysCall, TheTransferProgramsOutcomeIsShown) {
  // Replaces the scripts from SetUp, so this test writes no ran.log and only the exit codes count.
  dir_.WriteFile("work/uucico.exe", "#!/bin/sh\nexit 3\n");
  dir_.WriteFile("work/uuxqt.exe", "#!/bin/sh\nexit 0\n");
  chmod((dir_ / "work/uucico.exe").c_str(), 0755);
  chmod((dir_ / "work/uuxqt.exe").c_str(), 0755);
  ModemSim sim(dir_ / "modem", dir_ / "sim.log", {"--login", "marmots", "--password", "secret"});
  Terminal t(40, 80);
  ASSERT_TRUE(Start(t, {"ferret"}));
  ASSERT_TRUE(t.WaitExit(kCallMs));
  int calling = RowOf(t, "Calling uucico.exe -sferret");
  ASSERT_GE(calling, 0) << t.Screen();
  EXPECT_EQ(t.Row(calling + 1), "uucico.exe ended with status 3") << t.Screen();
  EXPECT_EQ(Fg(t, calling + 1, 0), 12) << "in light red";
  EXPECT_EQ(t.Screen().find("uuxqt"), std::string::npos) << "uuxqt ended with 0: nothing more\n" << t.Screen();
}

TEST_F(DialsysCall, TheHostsUucicoIsNamedByItsPath) {
  // The copies in the working folder must go, so that dialsys turns to the programs named without
  // ".exe" on PATH.
  for (const char* name : {"uucico.exe", "uuxqt.exe"}) std::remove((dir_ / "work/" + name).c_str());
  dir_.WriteFile("bin/uucico", "#!/bin/sh\nexit 0\n");
  dir_.WriteFile("bin/uuxqt", "#!/bin/sh\nexit 0\n");
  chmod((dir_ / "bin/uucico").c_str(), 0755);
  chmod((dir_ / "bin/uuxqt").c_str(), 0755);
  ModemSim sim(dir_ / "modem", dir_ / "sim.log", {"--login", "marmots", "--password", "secret"});
  Terminal t(40, 80);
  std::vector<std::string> env = Env();
  // The scratch bin comes first, so its scripts are found ahead of an installed uucico. The "/"
  // binds tighter than "+", so the folder path is built before the strings are joined.
  env.push_back("PATH=" + dir_ / "bin" + ":/usr/bin:/bin");
  // Calls the terminal directly because the fixture's Start passes the plain Env(), without this
  // PATH.
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("dialsys"), "ferret"}, env, dir_ / "work"));
  ASSERT_TRUE(t.WaitExit(kCallMs));
  EXPECT_GE(RowOf(t, "Calling " + dir_ / "bin/uucico" + " -sferret"), 0) << t.Screen();
}

TEST_F(DialsysCall, EscapeDuringTheWaitEndsTheCall) {
  // Ten minutes, ten times kCallMs, so CONNECT cannot arrive while the test waits.
  ModemSim sim(dir_ / "modem", dir_ / "sim.log", {"--connect-ms", "600000"});
  Terminal t(40, 80);
  ASSERT_TRUE(Start(t, {"ferret"}));
  // Esc is typed only once the wait is on the screen, so that it interrupts that wait and not an
  // earlier step.
  ASSERT_TRUE(t.WaitForText("Expecting: \"CONNECT\"", kCallMs));
  t.Type("\x1b");
  ASSERT_TRUE(t.WaitExit(kCallMs));
  EXPECT_EQ(t.exit_code(), 1) << "a failed call";
  int dial = RowOf(t, "Dialing: ");
  ASSERT_GE(dial, 0) << t.Screen();
  EXPECT_EQ(t.Row(dial), "Dialing: ferret (ATDT5551234) ... Expecting: \"CONNECT\" no CONNECT received");
  EXPECT_NE(dialtest::After(sim.Log(), "DIAL").find("HANGUP"), std::string::npos) << sim.Log();
  EXPECT_FALSE(dir_.Exists("ran.log"));
  EXPECT_TRUE(dir_.Names("locks").empty());
}

TEST_F(DialsysCall, CtrlCDuringTheWaitHangsUpUnlocksAndRestoresTheTerminal) {
  ModemSim sim(dir_ / "modem", dir_ / "sim.log", {"--connect-ms", "600000"});
  Terminal t(40, 80);
  ASSERT_TRUE(Start(t, {"ferret"}));
  ASSERT_TRUE(t.WaitForText("Expecting: \"CONNECT\"", kCallMs));
  // Checked before the interrupt; otherwise the empty lock folder at the end could just mean that
  // no lock was ever taken.
  ASSERT_EQ(dir_.Names("locks").size(), 1u) << "the line is locked while it is used";
  t.Type("\x03");
  ASSERT_TRUE(t.WaitExit(10000));
  // 128 plus 2, the number of SIGINT: the status a shell reports for a program ended by Ctrl-C.
  EXPECT_EQ(t.exit_code(), 130);
  EXPECT_TRUE(t.TerminalInNormalMode());
  // Polls rather than reading once, because the simulator is a separate process and may log the
  // hang-up slightly after dialsys has exited.
  EXPECT_TRUE(sim.WaitFor("HANGUP", 2000)) << sim.Log();
  EXPECT_TRUE(dir_.Names("locks").empty());
  EXPECT_FALSE(dir_.Exists("ran.log"));
}

}  // namespace
