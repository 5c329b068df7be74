// drello-install on a terminal: the blue screen with its box and left edge,
// the path menu, a whole installation with its closing screen, and Ctrl-C.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "termtest.h"

namespace install {

namespace {

using termtest::PcColor;
using termtest::Terminal;

class InstallTermTest : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(t_.Start({testsupport::ProgramPath("drello-install")},
                         {"DRELLO_DRIVE_C=" + drive_.path(), "DRELLO_PORT_0=", "NO_COLOR="}, drive_.path()));
  }
  int Fg(int row, int col) const { return PcColor(t_.At(row, col).fg); }
  int Bg(int row, int col) const { return PcColor(t_.At(row, col).bg); }

  testsupport::TempDir drive_;
  Terminal t_;
};

TEST_F(InstallTermTest, BlueScreenWithBoxAndEdge) {
  Start();
  ASSERT_TRUE(t_.WaitForText("Drive upon which to install DRELLO:", 10000));
  EXPECT_EQ(t_.Row(0), "║ ┌" + [] {
    std::string s;
    for (int i = 0; i < 75; ++i) s += "─";
    return s;
  }() + "┐");
  EXPECT_EQ(t_.Row(1), "║ │ DRELLO Verion 1.1 Release 5                           Installation System │");
  EXPECT_EQ(t_.At(2, 2).text, "└");
  EXPECT_EQ(t_.At(2, 3).text, "─");
  EXPECT_EQ(t_.At(2, 78).text, "┘");
  // The box in white on blue, the edge in light cyan on blue on every row,
  // the rest of the screen blue.
  for (int col : {2, 3, 40, 78}) {
    EXPECT_EQ(Fg(1, col), 15) << col;
    EXPECT_EQ(Bg(1, col), 1) << col;
  }
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(t_.At(row, 0).text, "║") << row;
    EXPECT_EQ(Fg(row, 0), 11) << row;
    EXPECT_EQ(Bg(row, 0), 1) << row;
    EXPECT_EQ(Bg(row, 79), 1) << row;
  }
  EXPECT_EQ(Bg(3, 1), 1);
  EXPECT_EQ(Bg(24, 40), 1);
  // The dialogue starts at the window's top left, in white on blue.
  EXPECT_EQ(t_.Row(4), "║ Drive upon which to install DRELLO:");
  EXPECT_EQ(Fg(4, 2), 15);
  EXPECT_EQ(Bg(4, 2), 1);
  EXPECT_EQ(t_.CursorRow(), 4);
  EXPECT_EQ(t_.CursorCol(), 2 + 36);
}

TEST_F(InstallTermTest, InstallationOnTheTerminal) {
  Start();
  ASSERT_TRUE(t_.WaitForText("Drive upon which to install DRELLO:", 10000));
  t_.Type("C\r");
  ASSERT_TRUE(t_.WaitForText("Base installation directory:"));
  t_.Type("/site\r");
  ASSERT_TRUE(t_.WaitForText("Ok?"));
  t_.Type("y");
  ASSERT_TRUE(t_.WaitForText("[ESC] to accept:"));
  t_.Type("B");
  ASSERT_TRUE(t_.WaitForText("║ Base Path:"));
  t_.Type("/moved\r");
  ASSERT_TRUE(t_.WaitForText("[B] Base Path: C:/moved/"));
  // The menu after the base change: five paths moved, the public one kept;
  // the window scrolls inside its frame.
  std::string screen = t_.Screen();
  EXPECT_NE(screen.find("║ [S]     Spool: C:/moved/spool\n"
                        "║ [L]      Libs: C:/moved/lib\n"
                        "║ [O]   LogFile: C:/moved/spool/logfile\n"
                        "║ [I]    SigDir: C:/moved/sigs\n"
                        "║ [N]      News: C:/moved/news\n"
                        "║ [P]    Public: C:/site/public\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(t_.At(0, 2).text, "┌") << "the box stays above the window";
  t_.Type("\x1b");
  // The copy lines are longer than the window: they go on at its left edge,
  // and the double line stays whole down the screen.
  ASSERT_TRUE(t_.WaitForText("Creating DRELLO.CFG file...", 15000));
  screen = t_.Screen();
  EXPECT_NE(screen.find("║ Copying "), std::string::npos) << screen;
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(t_.At(row, 0).text, "║") << row << "\n" << screen;
    EXPECT_EQ(t_.At(row, 1).text, " ") << row << "\n" << screen;
  }
  ASSERT_TRUE(t_.WaitForText("Installation of DRELLO 1.1 Release 5 Complete.", 15000));
  ASSERT_TRUE(t_.WaitExit(10000));
  EXPECT_EQ(t_.exit_code(), 0);
  EXPECT_EQ(t_.Row(0), "Installation of DRELLO 1.1 Release 5 Complete.");
  EXPECT_EQ(t_.Row(2), "Edit the following files to your specific configuration:");
  EXPECT_EQ(t_.Row(4), drive_.path() + "/moved/drello.cfg");
  EXPECT_EQ(t_.Row(9), drive_.path() + "/moved/lib/news/batcher.cfg");
  EXPECT_EQ(t_.Row(11), "The modem port (port;0 in drello.cfg) is the serial device /dev/ttyS0.");
  EXPECT_EQ(Fg(0, 0), 15);
  EXPECT_EQ(Bg(0, 0), 0);
  EXPECT_EQ(Bg(20, 60), 0) << "the closing screen is black";
  EXPECT_TRUE(drive_.Exists("moved/drello.cfg"));
  EXPECT_TRUE(drive_.IsDirectory("site/public"));
  EXPECT_TRUE(t_.TerminalInNormalMode());
}

// After a stop (Ctrl-Z, then the program goes on) and after the terminal is
// resized, the whole blue screen is drawn again with what the window showed,
// the line being typed too; the screen was wiped first, as a shell writing
// over it would.
TEST(InstallRedraw, TheBlueScreenIsDrawnAgainAfterAStopAndAResize) {
  struct Case {
    const char* what;
    void (*act)(Terminal&);
  } cases[] = {
      {"Ctrl-Z", [](Terminal& t) { t.Type("\x1a"); }},
      {"resize", [](Terminal& t) { t.Resize(30, 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir drive;
    Terminal t;
    ASSERT_TRUE(t.Start({testsupport::ProgramPath("drello-install")},
                        {"DRELLO_DRIVE_C=" + drive.path(), "DRELLO_PORT_0=", "NO_COLOR="}, drive.path()));
    ASSERT_TRUE(t.WaitForText("Drive upon which to install DRELLO:", 10000));
    t.Type("C\r");
    ASSERT_TRUE(t.WaitForText("Base installation directory:"));
    t.Type("/si");
    ASSERT_TRUE(t.WaitForText("directory: /si"));
    t.Scribble("\x1b[H\x1b[2Jshell output");
    c.act(t);
    ASSERT_TRUE(t.WaitForText("Installation System", 5000)) << t.Screen();
    ASSERT_TRUE(t.WaitForText("Base installation directory: /si", 5000)) << t.Screen();
    std::string screen = t.Screen();
    EXPECT_NE(screen.find("Drive upon which to install DRELLO: C"), std::string::npos) << screen;
    for (int row = 0; row < 25; ++row) EXPECT_EQ(t.At(row, 0).text, "║") << row << "\n" << screen;
    EXPECT_EQ(PcColor(t.At(10, 40).bg), 1) << "blue again\n" << screen;
    // Typing goes on where it was.
    t.Type("te\r");
    ASSERT_TRUE(t.WaitForText("Main Installation Path set at: \"C:/site\"", 5000)) << t.Screen();
  }
}

TEST_F(InstallTermTest, CtrlCAtTheDriveQuestionRestoresTheTerminal) {
  Start();
  ASSERT_TRUE(t_.WaitForText("Drive upon which to install DRELLO:", 10000));
  // A letter and Ctrl-C right behind it: the terminal throws the letter away
  // when the break comes, possibly after the program saw it waiting.
  t_.Type("C");
  t_.Type("\x03");
  ASSERT_TRUE(t_.WaitExit(20000)) << "the installer did not end after Ctrl-C";
  EXPECT_EQ(t_.exit_code(), 130);
  EXPECT_TRUE(t_.TerminalInNormalMode());
  EXPECT_TRUE(t_.CursorVisible());
  // The last colour the program leaves set is the terminal's own.
  const std::string& raw = t_.RawOutput();
  size_t reset = raw.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_EQ(raw.find("\x1b[0;", reset), std::string::npos) << "no colour set after the reset";
  EXPECT_TRUE(drive_.Names().empty());
}

}  // namespace

}  // namespace install
