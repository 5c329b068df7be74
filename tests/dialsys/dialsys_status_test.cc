// dialsys's exit status through pipes, as cron runs it, against the modem
// simulator: 0 only for a call made whose uucico and uuxqt ended with 0; 1
// for a failed call or a transfer program that failed; 2 for a command line
// dialsys does not take. Its "Error:" lines go to standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dial_site.h"
#include "support/test_support.h"

namespace {

using dialtest::ModemSim;

// A sample site whose port 0 is the simulator's line, with transfer
// programs in the working folder that log their start and end with the
// exit code in UUCICO_STATUS (uucico) or UUXQT_STATUS (uuxqt).
class DialsysStatus {
 public:
  DialsysStatus() {
    testsupport::MakeSampleSite(site_);
    dir_.MakeDir("locks");
    dir_.WriteFile("lib/uucp/L.sys",
                   "ferret Any HAYES 19200 ATDT5551234 ogin: marmots ssword: secret\n"
                   "owl Any HAYES 2400 ATDT5559876 nothere: marmots\n");
    // The shortest wait dialsys takes, so that a failed call ends soon.
    dir_.WriteFile("drello.cfg", testsupport::SiteConfig(site_, "marmots.example.org", "marmots") + "timeout;2\n");
    Program("uucico.exe", "exit ${UUCICO_STATUS:-0}");
    Program("uuxqt.exe", "exit ${UUXQT_STATUS:-0}");
  }
  // A transfer program in the working folder: a shell script that logs how
  // it was started, then the script's last line.
  void Program(const std::string& name, const std::string& last_line) {
    dir_.WriteFile("work/" + name, "#!/bin/sh\necho \"$0 $*\" >> " + dir_ / "ran.log" + "\n" + last_line + "\n");
    chmod((dir_ / "work/" + name).c_str(), 0755);
  }
  // A transfer program with exactly this text.
  void Replace(const std::string& name, const std::string& text) {
    dir_.WriteFile("work/" + name, text);
    chmod((dir_ / "work/" + name).c_str(), 0755);
  }
  std::unique_ptr<ModemSim> Modem(const std::vector<std::string>& extra = {"--login", "marmots", "--password",
                                                                            "secret"}) {
    return std::make_unique<ModemSim>(dir_ / "modem", dir_ / "sim.log", extra);
  }
  // Another process holds the line's UUCP lock, named after the device the
  // port's path leads to (the simulator's pseudo-terminal).
  void LockLine() {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getppid()));
    std::string device = std::filesystem::canonical(dir_ / "modem").filename();
    dir_.WriteFile("locks/LCK.." + device, text);
  }
  testsupport::RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                             const std::string& input = "") {
    testsupport::RunOptions options;
    options.args = args;
    options.env = {"DRELLO=" + site_, "DRELLO_PORT_0=" + dir_ / "modem", "DRELLO_LOCKDIR=" + dir_ / "locks"};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.cwd = dir_ / "work";
    options.input = input;
    options.separate_stderr = true;
    return testsupport::RunProgram(testsupport::ProgramPath("dialsys"), options);
  }
  // Runs a shell command line with $0 the dialsys program, as cron would.
  testsupport::RunResult Shell(const std::string& line, const std::vector<std::string>& env = {}) {
    testsupport::RunOptions options;
    options.args = {"-c", line, testsupport::ProgramPath("dialsys")};
    options.env = {"DRELLO=" + site_, "DRELLO_PORT_0=" + dir_ / "modem", "DRELLO_LOCKDIR=" + dir_ / "locks"};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.cwd = dir_ / "work";
    options.discard_stderr = true;
    return testsupport::RunProgram("/bin/sh", options);
  }
  std::string Ran() const { return dir_.Exists("ran.log") ? dir_.ReadFile("ran.log") : ""; }
  bool LocksGone() const { return dir_.Names("locks").empty(); }

 private:
  testsupport::TempDir dir_;
  std::string site_ = dir_.path();
};

// Expects the status, the error line on standard error and not on
// standard output, and no diagnostic of any kind on standard output.
void ExpectOutcome(const testsupport::RunResult& run, int status, const std::string& error) {
  EXPECT_EQ(run.exit_code, status) << "output:\n" << run.output << "errors:\n" << run.errors;
  if (error.empty()) {
    EXPECT_EQ(run.errors, "") << run.output;
  } else {
    EXPECT_NE(run.errors.find(error), std::string::npos) << run.errors;
  }
  for (const char* mark : {"Error:", "Usage:"}) EXPECT_EQ(run.output.find(mark), std::string::npos) << run.output;
}

TEST(DialsysStatus, CommandLinesAndCallsThatEndBeforeTheLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string error;
    bool locked = false;
  } cases[] = {
      {"no L.sys entry", {"nosuch"}, 1, "Error: No L.sys entry for \"nosuch\"\n"},
      {"the line locked by another program", {"ferret"}, 1, "Error: The line is in use by another program: lock ",
       true},
      {"an option dialsys does not know", {"-q", "ferret"}, 2, "Usage: dialsys [-x#] [-e] [-p] [-fname] system\n"},
      {"a lone dash", {"-", "ferret"}, 2, "Usage: dialsys [-x#] [-e] [-p] [-fname] system\n"},
      {"no arguments", {}, 2, "Usage: dialsys [-x#] [-e] [-p] [-fname] system\n"},
      {"no system", {"-p"}, 2, "Usage: dialsys [-x#] [-e] [-p] [-fname] system\n"},
      {"two systems", {"ferret", "owl"}, 2, "Usage: dialsys [-x#] [-e] [-p] [-fname] system\n"},
      {"a debug level that is no number", {"-xabc", "ferret"}, 2, "Usage: dialsys [-x#] [-e] [-p] [-fname] system\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialsysStatus site;
    auto modem = site.Modem();
    if (c.locked) site.LockLine();
    testsupport::RunResult run = site.Run(c.args);
    ExpectOutcome(run, c.status, c.error);
    EXPECT_EQ(modem->Log().find("DIAL"), std::string::npos) << "nothing was dialled\n" << modem->Log();
    EXPECT_EQ(site.Ran(), "") << "no transfer program";
  }
}

// The call is made both times; the status is uucico's.
TEST(DialsysStatus, TransferProgramStatusDecides) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    int status;
    std::string ran;
    std::string error = "";
  } cases[] = {
      {"uucico and uuxqt end with 0", {}, 0, "./uucico.exe -sferret\n./uuxqt.exe -sferret\n"},
      {"uucico ends with 3", {"UUCICO_STATUS=3"}, 1, "./uucico.exe -sferret\n./uuxqt.exe -sferret\n",
       "uucico.exe ended with status 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialsysStatus site;
    auto modem = site.Modem();
    testsupport::RunResult run = site.Run({"ferret"}, c.env);
    // The transfer program's result line, when it is not 0, is a
    // diagnostic: standard error in a pipe.
    ExpectOutcome(run, c.status, c.error);
    EXPECT_NE(run.output.find("Calling uucico.exe -sferret \n"), std::string::npos) << run.output;
    EXPECT_NE(modem->Log().find("LOGIN OK marmots"), std::string::npos) << modem->Log();
    EXPECT_EQ(site.Ran(), c.ran);
    EXPECT_TRUE(site.LocksGone());
  }
}

TEST(DialsysStatus, UuxqtThatFailsOrATransferProgramThatCannotStart) {
  struct Case {
    const char* name;
    const char* program;
    const char* text;
    std::string error;
  } cases[] = {
      {"uuxqt ends with 2", "uuxqt.exe", "#!/bin/sh\nexit 2\n", "uuxqt.exe ended with status 2\n"},
      // An interpreter that is not there: the program cannot be started.
      {"uucico cannot be started", "uucico.exe", "#!/nonexistent/interpreter\n",
       "Error: uucico.exe could not be started: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialsysStatus site;
    site.Replace(c.program, c.text);
    auto modem = site.Modem();
    testsupport::RunResult run = site.Run({"ferret"});
    ExpectOutcome(run, 1, c.error);
    EXPECT_NE(modem->Log().find("LOGIN OK marmots"), std::string::npos) << "the call was made\n" << modem->Log();
    EXPECT_TRUE(site.LocksGone());
  }
}

TEST(DialsysStatus, EscapeDuringTheWaitIsAFailedCall) {
  DialsysStatus site;
  auto modem = site.Modem({"--connect-ms", "600000"});
  testsupport::RunResult run = site.Run({"ferret"}, {}, "\x1b");
  ExpectOutcome(run, 1, "");
  EXPECT_NE(run.output.find("Expecting: \"CONNECT\" no CONNECT received\n"), std::string::npos) << run.output;
  EXPECT_EQ(site.Ran(), "") << "no transfer program after a failed call";
  EXPECT_TRUE(site.LocksGone());
}

// The cron idiom: the shell tells a failed call from a good one by the
// status alone.
TEST(DialsysStatus, CronIdiomSaysFailedForAFailedCall) {
  {
    DialsysStatus site;
    auto modem = site.Modem();
    // The login prompt never comes: the chat fails.
    testsupport::RunResult run = site.Shell("\"$0\" owl > /dev/null || echo failed");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "failed\n");
  }
  {
    DialsysStatus site;
    auto modem = site.Modem();
    testsupport::RunResult run = site.Shell("\"$0\" ferret > /dev/null || echo failed");
    EXPECT_EQ(run.output, "") << "a good call";
  }
}

}  // namespace
