// The start-up every program shares, seen from a terminal and from pipes:
// the banner, the configuration checks, the not-found screen, error lines,
// the break key and the terminal left as it was found.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"
#include "termtest.h"

namespace {

using termtest::PcColor;
using termtest::Terminal;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::MakeSampleSite(site_); }
  std::vector<std::string> Env() const { return {"DRELLO=" + site_, "NO_COLOR="}; }
  // Runs a built program from the site's folder with its output into a
  // pipe and the input given; DRELLO names the site, NO_COLOR is unset.
  testsupport::RunResult RunPlain(const std::string& program, const std::string& input = "") const {
    testsupport::RunOptions options;
    options.env = {"DRELLO=" + site_};
    options.unset = {"NO_COLOR"};
    options.cwd = site_;
    options.input = input;
    return testsupport::RunProgram(testsupport::ProgramPath(program), options);
  }
  testsupport::TempDir dir_;
  // Has to stay below dir_: members are initialised in the order declared, and this one calls
  // dir_.path().
  std::string site_ = dir_.path();
};

// The foreground of one screen cell as a PC colour number: 10 is light green, 11 light cyan, 12
// light red, 15 white.
int Fg(const Terminal& t, int row, int col) { return PcColor(t.At(row, col).fg); }
int Bg(const Terminal& t, int row, int col) { return PcColor(t.At(row, col).bg); }

TEST_F(StartupTest, BannerAndSummaryInTheirColours) {
  Terminal t;
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("spoolsum")}, Env(), site_));
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 0);
  // Rows count from 0, so the banner is the screen's second line and ferret, the first neighbour,
  // stands on the fifth.
  EXPECT_EQ(t.Row(0), "");
  EXPECT_EQ(t.Row(1), "SPOOLSUM  DRELLO 1.1 Release 5");
  EXPECT_EQ(Fg(t, 1, 0), 11);
  EXPECT_FALSE(t.Row(2).empty());
  EXPECT_EQ(t.Row(2).find("Release"), std::string::npos) << "the second line is the maker's notice";
  EXPECT_EQ(t.Row(4), "ferret    2 Cmds    ---        ---");
  EXPECT_EQ(t.Row(5), "gnu       1 Cmd      1 Xqt     ---");
  EXPECT_EQ(Fg(t, 4, 0), 15);   // name in white
  EXPECT_EQ(Fg(t, 4, 10), 11);  // counts in light cyan
  EXPECT_EQ(Fg(t, 4, 30), 11);
  EXPECT_EQ(Bg(t, 4, 0), 0) << "the background is written explicitly";
  EXPECT_TRUE(t.TerminalInNormalMode());
}

TEST_F(StartupTest, ErrorLineIsLightRedWithWhiteText) {
  std::filesystem::remove(site_ + "/lib/uucp/L.sys");
  Terminal t;
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("spoolsum")}, Env(), site_));
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 1);
  EXPECT_EQ(t.Row(4), "Error: No L.sys file!");
  EXPECT_EQ(Fg(t, 4, 0), 12);
  // Column 5 is the colon, still part of the red "Error:"; column 7 is the N of "No", where the
  // white text begins.
  EXPECT_EQ(Fg(t, 4, 5), 12);
  EXPECT_EQ(Fg(t, 4, 7), 15);
}

TEST_F(StartupTest, ConfigurationCheckStopsBeforeTheBanner) {
  dir_.WriteFile("drello.cfg", "logname;marmot\r\n");
  Terminal t;
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("spoolsum")}, Env(), site_));
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 15);
  // The whole screen is compared, so a single banner line would fail the test.
  EXPECT_EQ(t.Screen(), "no domain system name in config file");
  EXPECT_TRUE(t.TerminalInNormalMode());
}

TEST_F(StartupTest, NotFoundScreenInLightGreen) {
  std::string empty = site_ + "/empty";
  std::filesystem::create_directories(empty);
  Terminal t;
  // Shuts off the places the message names: DRELLO is empty, PATH leads nowhere useful, and the
  // working folder was just created without a drello.cfg.
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("spoolsum")}, {"DRELLO=", "PATH=/nonexistent"}, empty));
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 14);
  EXPECT_EQ(t.Row(0), "No \"drello.cfg\" file could be found. Please either:");
  EXPECT_EQ(t.Row(1), "");
  EXPECT_EQ(t.Row(2), " Create one");
  EXPECT_EQ(t.Row(3), " Move it into the PATH");
  EXPECT_EQ(t.Row(4), " Create an \"DRELLO\" environment variable with the path to \"drello.cfg\"");
  EXPECT_EQ(Fg(t, 0, 0), 10);
  EXPECT_EQ(Fg(t, 4, 3), 10);
}

TEST_F(StartupTest, TypedLineAndAnswer) {
  Terminal t;
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("keywait")}, Env(), site_));
  ASSERT_TRUE(t.WaitForText("Name:"));
  t.Type("joX\x7f");  // the terminal's erase key is Backspace
  // Typed apart from the line above because in one literal \x7fe would be read as a single
  // hexadecimal escape.
  t.Type("e\r");
  ASSERT_TRUE(t.WaitForText("Sure?"));
  EXPECT_NE(t.Screen().find("Name: joe"), std::string::npos);
  EXPECT_NE(t.Screen().find("Error: got joe"), std::string::npos);
  // The prompt takes no notice of the x; the y answers it and is shown as a capital, hence "Sure?
  // Y" below.
  t.Type("xy");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 1) << "it showed an error line";
  EXPECT_NE(t.Screen().find("Sure? Y"), std::string::npos);
}

TEST_F(StartupTest, CtrlCWhileWaitingRestoresTheTerminal) {
  Terminal t;
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("keywait")}, Env(), site_));
  ASSERT_TRUE(t.WaitForText("Name:"));
  EXPECT_FALSE(t.CursorVisible());
  t.Type("ab");
  // Both letters must be on the screen before the break key, or the "ab^C" checked below could
  // come out shorter.
  ASSERT_TRUE(t.WaitForText("Name: ab"));
  t.Type("\x03");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 130);
  EXPECT_NE(t.Screen().find("Name: ab^C"), std::string::npos) << t.Screen() << testing::PrintToString(t.RawOutput());
  EXPECT_TRUE(t.TerminalInNormalMode());
  EXPECT_TRUE(t.CursorVisible());
  const std::string& raw = t.RawOutput();
  // The screen's cells do not tell which colour is left active at the end, so the order of the
  // last sequences in the raw output is compared.
  EXPECT_GT(raw.rfind("\x1b[0m"), raw.rfind("\x1b[0;")) << "colours are reset on the way out";
}

TEST_F(StartupTest, TerminationSignalRestoresTheTerminal) {
  Terminal t;
  ASSERT_TRUE(t.Start({testsupport::ProgramPath("keywait")}, Env(), site_));
  ASSERT_TRUE(t.WaitForText("Name:"));
  // The wait for "Name:" above ensures that keywait is already at its prompt when the signal
  // arrives; -x matches the whole process name.
  std::system("pkill -TERM -x keywait");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 128 + SIGTERM);
  EXPECT_TRUE(t.TerminalInNormalMode());
}

TEST_F(StartupTest, PlainOutputAndEndOfInput) {
  // The one line answers "Name:" and leaves nothing for "Sure?", so the end of input there acts
  // like the break key: ^C and 130.
  auto r = RunPlain("keywait", "ann\n");
  EXPECT_EQ(r.exit_code, 130) << "the input ended while a key was awaited";
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
  // A pipe echoes nothing, so the "ann" after the prompt is written by keywait itself.
  EXPECT_NE(r.output.find("Name: ann\nError: got ann\nSure? ^C\n"), std::string::npos) << r.output;

  auto s = RunPlain("spoolsum");
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.output.find('\x1b'), std::string::npos);
  EXPECT_NE(s.output.find("\nferret    2 Cmds    ---        ---\ngnu       1 Cmd      1 Xqt     ---\n"),
            std::string::npos)
      << s.output;
}

}  // namespace
