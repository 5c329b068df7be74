/*
 * Runs real programs on a pseudo-terminal, mostly one-line shell scripts, and compares what the
 * emulator then holds with fixed expectations: screen text, cell attributes, cursor, raw bytes,
 * exit status and tty modes. Tests that only need a finished program go through RunShell. Those
 * that type or watch a live child start it themselves and pump output with WaitForText before the
 * final WaitExit.
 */
#include "termtest.h"

#include <gtest/gtest.h>

namespace termtest {
namespace {

// Runs `sh -c script` to completion on a fresh terminal.
void RunShell(Terminal* t, const std::string& script,
              const std::vector<std::string>& env = {}, const std::string& cwd = "") {
  // A failed ASSERT returns from this helper only, so the calling test still goes on to its own
  // checks.
  ASSERT_TRUE(t->Start({"/bin/sh", "-c", script}, env, cwd));
  ASSERT_TRUE(t->WaitExit());
}

TEST(TerminalTest, TextLandsOnRowsAndCursorFollows) {
  Terminal t;
  RunShell(&t, "printf 'first\\nsecond  \\n  third'");
  EXPECT_EQ(t.Row(0), "first");
  EXPECT_EQ(t.Row(1), "second");  // trailing blanks trimmed
  EXPECT_EQ(t.Row(2), "  third");
  EXPECT_EQ(t.Row(3), "");
  EXPECT_EQ(t.Screen(), "first\nsecond\n  third");
  EXPECT_EQ(t.CursorRow(), 2);
  // Two blanks plus the five letters of "third" leave the cursor at column 7.
  EXPECT_EQ(t.CursorCol(), 7);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.RawOutput(), "first\r\nsecond  \r\n  third");  // ONLCR is on
}

TEST(TerminalTest, Utf8AndWideCharacters) {
  Terminal t;
  // The doubled backslashes leave the octal escapes for the shell's printf to decode. The second
  // character fills columns 1 and 2, which puts x in column 3.
  RunShell(&t, "printf '\\303\\251\\344\\270\\255x'");  // "é中x"
  EXPECT_EQ(t.Row(0), "é中x");
  EXPECT_EQ(t.At(0, 0).text, "é");
  EXPECT_EQ(t.At(0, 1).text, "中");
  EXPECT_EQ(t.At(0, 2).text, "");  // right half of the wide character
  EXPECT_EQ(t.At(0, 3).text, "x");
  EXPECT_EQ(t.At(0, 4).text, " ");
}

TEST(TerminalTest, SgrAttributes) {
  struct Case {
    const char* sgr;
    int fg, bg;
    bool bold, blink, reverse;
  } cases[] = {
      {"\033[0m", kDefaultColor, kDefaultColor, false, false, false},
      {"\033[0;91;40m", 9, 0, false, false, false},
      {"\033[93;44m", 11, 4, false, false, false},
      {"\033[31;47m", 1, 7, false, false, false},
      {"\033[97;104m", 15, 12, false, false, false},
      {"\033[1;32m", 2, kDefaultColor, true, false, false},
      {"\033[5;36m", 6, kDefaultColor, false, true, false},
      {"\033[7m", kDefaultColor, kDefaultColor, false, false, true},
      {"\033[38;5;200m", 200, kDefaultColor, false, false, false},
      {"\033[38;2;1;2;3m", kRgbColor, kDefaultColor, false, false, false},
      {"\033[35;42m\033[39m", kDefaultColor, 2, false, false, false},
  };
  // One cell per case, each starting from reset attributes.
  std::string out;
  // The reset keeps one case's attributes from leaking into the next. The last case sets 35 and
  // 42, then 39 drops only the foreground, so background 2 remains.
  for (const Case& c : cases)
    out += std::string("\033[0m") + c.sgr + "X";
  Terminal t;
  // Running printf directly with "%s" passes the escape bytes through with no shell quoting, and
  // the full path is needed because Start does not search PATH.
  ASSERT_TRUE(t.Start({"/usr/bin/printf", "%s", out}));
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.RawOutput(), out);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Escape sequences occupy no cell, so the X of case i sits in column i.
    Cell cell = t.At(0, static_cast<int>(i));
    // Skips the leading ESC byte to keep the failure message readable.
    SCOPED_TRACE(std::string(c.sgr + 1));
    EXPECT_EQ(cell.text, "X");
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.bold, c.bold);
    EXPECT_EQ(cell.blink, c.blink);
    EXPECT_EQ(cell.reverse, c.reverse);
  }
}

TEST(TerminalTest, PcColorSwapsRedAndBlue) {
  // PC text-mode order for ANSI-order indexes 0..15.
  const int pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(PcColor(i), pc[i]) << i;
  EXPECT_EQ(PcColor(kDefaultColor), kDefaultColor);
  EXPECT_EQ(PcColor(200), 200);
}

TEST(TerminalTest, CursorPositionAndVisibility) {
  Terminal t;
  // The escape sequence counts from 1, so 5;10 is row 4, column 9 here; printing A then moves the
  // cursor to column 10.
  RunShell(&t, "printf '\\033[5;10H\\033[?25lA'");
  EXPECT_EQ(t.At(4, 9).text, "A");
  EXPECT_EQ(t.CursorRow(), 4);
  EXPECT_EQ(t.CursorCol(), 10);
  EXPECT_FALSE(t.CursorVisible());
}

TEST(TerminalTest, ExitCodes) {
  struct Case {
    const char* script;
    int code;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 128 + 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Terminal t;
    EXPECT_EQ(t.exit_code(), -1);
    RunShell(&t, c.script);
    EXPECT_EQ(t.exit_code(), c.code);
  }
}

TEST(TerminalTest, StartFailsForMissingProgram) {
  Terminal t;
  EXPECT_FALSE(t.Start({"/nonexistent/program"}));
  EXPECT_FALSE(t.Start({}));
}

TEST(TerminalTest, EnvironmentDirectoryAndSize) {
  {
    // A size other than the default 25 by 80 shows that the constructor arguments reach the pty;
    // stty prints rows first.
    Terminal t(10, 40);
    RunShell(&t, "echo \"$TERM $FOO\"; pwd; stty size", {"FOO=bar"}, "/tmp");
    EXPECT_EQ(t.Screen(), "xterm-256color bar\n/tmp\n10 40");
  }
  {
    Terminal t;
    RunShell(&t, "echo \"$TERM\"", {"TERM=vt100"});
    EXPECT_EQ(t.Row(0), "vt100");
  }
}

TEST(TerminalTest, TypedLineReachesChild) {
  Terminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", "read x; echo got:$x"}));
  t.Type("hello\r");  // Enter sends CR; ICRNL turns it into a newline
  ASSERT_TRUE(t.WaitForText("got:hello"));
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.Screen(), "hello\ngot:hello");  // the line was echoed
  EXPECT_EQ(t.exit_code(), 0);
}

TEST(TerminalTest, CtrlCInterruptsRunningChild) {
  Terminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", "echo ready; sleep 30"}));
  ASSERT_TRUE(t.WaitForText("ready"));
  // The child sleeps with the terminal still open, so this wait and the next end by timeout, and
  // the child must stay unreaped for the later WaitExit.
  EXPECT_FALSE(t.WaitForText("never printed", 50));
  EXPECT_FALSE(t.WaitExit(50));
  EXPECT_EQ(t.exit_code(), -1);
  t.Type("\x03");
  ASSERT_TRUE(t.WaitExit());
  EXPECT_EQ(t.exit_code(), 128 + 2);
}

TEST(TerminalTest, WaitForTextSearchesWholeScreen) {
  Terminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", "echo one; echo two"}));
  EXPECT_TRUE(t.WaitForText("one\ntwo"));
  EXPECT_FALSE(t.WaitForText("three"));  // the child closed the terminal without it
}

TEST(TerminalTest, EmulatorAnswersCursorPositionQuery) {
  Terminal t;
  // The reply ESC [ 3 ; 7 R is six bytes, hence count=6. With -icanon dd gets them without waiting
  // for a newline, and -echo keeps them off the screen. ${r#?} strips the ESC, and the newline
  // moves from the third line to row index 3.
  RunShell(&t,
           "stty -icanon -echo min 1; printf '\\033[3;7H\\033[6n';"
           " r=$(dd bs=1 count=6 2>/dev/null); stty sane; printf '\\nreply:%s' \"${r#?}\"");
  EXPECT_EQ(t.Row(3), "reply:[3;7R");
}

TEST(TerminalTest, NormalModeAfterExit) {
  struct Case {
    const char* script;
    bool normal;
  } cases[] = {
      {"true", true},
      {"stty raw -echo", false},
      {"stty -echo", false},
      {"stty -isig", false},
      {"stty raw -echo; stty sane", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Terminal t;
    RunShell(&t, c.script);
    // A zero status shows that stty itself succeeded, so the mode check below tests the settings
    // the script asked for.
    EXPECT_EQ(t.exit_code(), 0);
    EXPECT_EQ(t.TerminalInNormalMode(), c.normal);
  }
}

}  // namespace
}  // namespace termtest
