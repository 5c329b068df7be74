#include "fakes/platform_fakes.h"
#include "platform/screen.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <string>

namespace platform {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // Everything written so far.
  const std::string& Output() {
    FlushScreen();
    return out_;
  }
  void TearDown() override {
    FlushScreen();
    fakes::CaptureScreenOutput(nullptr);  // back to plain standard output
  }
  std::string out_;
};

// Drives every call that moves, clears or colours the screen.
void UseEverything() {
  TextColor(12);
  TextBackground(1);
  Write("red on blue");
  WriteLineEnd();
  TextColor(16 + 14);
  GotoXY(10, 5);
  Window(5, 5, 40, 10);
  ClrScr();
  ClrEol();
  HideCursor();
  PutCell(1, 1, 0xDA, 0x1F);
  Write("\x1b[2J text from a file");
  ShowCursor();
  Window(1, 1, 80, 25);
  ResetScreen();
}

TEST_F(ScreenTest, PlainOutputHoldsNoEscapeSequence) {
  fakes::CaptureScreenOutput(&out_, false);
  UseEverything();
  EXPECT_EQ(Output().find('\x1b'), std::string::npos) << Output();
  EXPECT_EQ(Output(), "red on blue\n←[2J text from a file");
}

TEST_F(ScreenTest, TerminalColoursAreSgrWithBackground) {
  struct Case {
    int fg, bg;
    const char* sgr;
  } cases[] = {
      {12, 0, "\x1b[0;91;40m"},  // light red on black
      {14, 0, "\x1b[0;93;40m"},  // yellow
      {1, 7, "\x1b[0;34;47m"},   // blue on light grey
      {4, 0, "\x1b[0;31;40m"},   // red
      {6, 0, "\x1b[0;33;40m"},   // brown
      {8, 1, "\x1b[0;90;44m"},   // dark grey on blue
      {15, 4, "\x1b[0;97;41m"},  // white on red
      {16 + 4, 0, "\x1b[0;5;31;40m"},  // blinking red
      {7, 8 + 2, "\x1b[0;37;42m"},     // a background keeps its low three bits
  };
  for (const Case& c : cases) {
    std::string out;
    fakes::CaptureScreenOutput(&out, true);
    TextColor(c.fg);
    TextBackground(c.bg);
    Write("x");
    FlushScreen();
    EXPECT_EQ(out, std::string(c.sgr) + "x") << c.fg << "/" << c.bg;
  }
}

TEST_F(ScreenTest, TerminalOutputSendsAColourChangeOnce) {
  fakes::CaptureScreenOutput(&out_, true);
  TextColor(10);
  Write("a");
  Write("b");
  TextColor(11);
  Write("c");
  EXPECT_EQ(Output(), "\x1b[0;92;40mab\x1b[0;96;40mc");
}

TEST_F(ScreenTest, TerminalTextFromFilesCannotDriveTheTerminal) {
  fakes::CaptureScreenOutput(&out_, true);
  Write("\x1b[2J\x9b" "31m");
  EXPECT_EQ(Output(), "\x1b[0;37;40m←[2J¢31m");
}

TEST_F(ScreenTest, TextFromFilesShowsEveryControlByteTheProgramsOwnTextKeepsThem) {
  struct Case {
    bool from_file;
    const char* text;
    const char* shown;
  } cases[] = {
      {true, "a\b\a\r\nb", "a\u25d8\u2022\u266a\u25d9b"},
      {false, "a\b \b\a", "a\b \b\a"},
  };
  for (const Case& c : cases) {
    for (bool terminal : {false, true}) {
      std::string out;
      fakes::CaptureScreenOutput(&out, terminal);
      if (c.from_file) WriteGlyphs(c.text); else Write(c.text);
      FlushScreen();
      EXPECT_NE(out.find(c.shown), std::string::npos) << testing::PrintToString(out);
    }
  }
}

TEST_F(ScreenTest, AtTheEndTheCursorIsOnAFreshLineBelowTheOutput) {
  struct Case {
    const char* what;
    void (*draw)();
    const char* ending;  // what ResetScreen sends after the colours
  } cases[] = {
      {"a line left open", [] { Write("abc"); }, "\x1b[0m\r\n"},
      {"a line ended", [] { Write("abc"); WriteLineEnd(); }, "\x1b[0m"},
      {"the cursor moved up", [] { ClrScr(); Write("a\r\nb\r\nc"); GotoXY(1, 1); }, "\x1b[0m\x1b[4;1H"},
      {"a window on rows 5 to 10",
       [] { Window(3, 5, 80, 10); Write("x"); WriteLineEnd(); },
       "\x1b[r\x1b[0m\x1b[6;1H"},
      {"the model screen is the whole screen", [] { Window(1, 1, 80, 25); Write("x"); }, "\x1b[0m\x1b[2;1H"},
  };
  for (const Case& c : cases) {
    std::string out;
    fakes::CaptureScreenOutput(&out, true);
    c.draw();
    FlushScreen();
    out.clear();
    ResetScreen();
    EXPECT_EQ(out, c.ending) << c.what;
  }
}

TEST_F(ScreenTest, CursorIsTrackedInsideTheWindow) {
  for (bool terminal : {false, true}) {
    fakes::CaptureScreenOutput(&out_, terminal);
    Window(11, 6, 30, 10);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    GotoXY(5, 3);
    EXPECT_EQ(WhereX(), 5);
    EXPECT_EQ(WhereY(), 3);
    GotoXY(21, 1);  // outside the window: ignored
    EXPECT_EQ(WhereX(), 5);
    ClrScr();
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
  }
  fakes::CaptureScreenOutput(&out_, true);
  Window(11, 6, 30, 10);
  Write("abc");
  EXPECT_EQ(WhereX(), 4);
  Write("\xc4\xc4");  // one column per glyph
  EXPECT_EQ(WhereX(), 6);
  Write("\xe6\x97\xa5" "e\xcc\x81");  // a wide character takes two columns, a combining accent none
  EXPECT_EQ(WhereX(), 9);
  WriteLineEnd();
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  GotoXY(3, 4);
  EXPECT_NE(Output().find("\x1b[9;13H"), std::string::npos) << "GotoXY is window relative";
}

TEST_F(ScreenTest, ColoursAreKeptAsPcColours) {
  fakes::CaptureScreenOutput(&out_, false);
  TextColor(16 + 13);
  TextBackground(12);
  EXPECT_EQ(CurrentForeground(), 13);
  EXPECT_TRUE(CurrentBlink());
  EXPECT_EQ(CurrentBackground(), 4);
  TextColor(2);
  EXPECT_FALSE(CurrentBlink());
}

// Output that finds its reader gone while breaks are held (an article
// being filed) does not end the program half-way: the held work goes on
// and the program ends with 141 when the hold is released.
TEST(ScreenDeathTest, AClosedPipeWhileBreaksAreHeldEndsTheProgramAtTheRelease) {
  EXPECT_EXIT(
      {
        int out[2];
        if (pipe(out) != 0) _exit(1);
        signal(SIGPIPE, SIG_IGN);
        dup2(out[1], 1);
        close(out[0]);
        fakes::CaptureScreenOutput(nullptr);
        HoldBreaks();
        Write("Posting article...");
        FlushScreen();
        std::fprintf(stderr, "filed;");
        ReleaseBreaks();
        std::fprintf(stderr, "not reached;");
        _exit(2);
      },
      ::testing::ExitedWithCode(141), "^filed;$");
}

// A diagnostic line goes to standard error when the output is plain text,
// and stays where it is written on a terminal.
TEST_F(ScreenTest, DiagnosticLinesGoToStandardErrorWhenOutputIsNoTerminal) {
  std::string errors;
  fakes::CaptureScreenOutput(&out_, false);
  fakes::CaptureErrorOutput(&errors);
  Write("listing");
  WriteLineEnd();
  BeginDiagnostic();
  Write("Error: it failed");
  WriteLineEnd();
  EndDiagnostic();
  Write("more");
  WriteLineEnd();
  EXPECT_EQ(Output(), "listing\nmore\n");
  EXPECT_EQ(errors, "Error: it failed\n");

  out_.clear();
  errors.clear();
  fakes::CaptureScreenOutput(&out_, true);
  fakes::CaptureErrorOutput(&errors);
  BeginDiagnostic();
  Write("Error: on the screen");
  EndDiagnostic();
  EXPECT_NE(Output().find("Error: on the screen"), std::string::npos) << Output();
  EXPECT_EQ(errors, "");
}

// A line begun on standard output that a diagnostic completes goes to
// standard error whole: taken back when it has not gone out, else ended on
// standard output and repeated.
TEST_F(ScreenTest, DiagnosticTakesTheLineItCompletes) {
  std::string errors;
  fakes::CaptureScreenOutput(&out_, false);
  fakes::CaptureErrorOutput(&errors);
  Write("Creating \"a\"... OK");
  WriteLineEnd();
  Write("Creating \"b\"...");
  BeginDiagnostic();
  Write(" FAILED. Error 3 (path not found)");
  WriteLineEnd();
  EndDiagnostic();
  EXPECT_EQ(Output(), "Creating \"a\"... OK\n");
  EXPECT_EQ(errors, "Creating \"b\"... FAILED. Error 3 (path not found)\n");

  out_.clear();
  errors.clear();
  Write("Copying c ...");
  FlushScreen();
  BeginDiagnostic();
  Write(" FAILED. Error 2 (file not found)");
  WriteLineEnd();
  EndDiagnostic();
  EXPECT_EQ(Output(), "Copying c ...\n");
  EXPECT_EQ(errors, "Copying c ... FAILED. Error 2 (file not found)\n");
}

// A program that ends inside a diagnostic line (a message, then Halt)
// still gets the line out whole.
TEST_F(ScreenTest, DiagnosticCutShortByTheEndGoesOutWhole) {
  std::string errors;
  fakes::CaptureScreenOutput(&out_, false);
  fakes::CaptureErrorOutput(&errors);
  BeginDiagnostic();
  Write("no spool directory in config file");
  WriteLineEnd();
  ResetScreen();
  EXPECT_EQ(errors, "no spool directory in config file\n");
  Write("after");
  EXPECT_EQ(Output(), "after");
}

}  // namespace
}  // namespace platform
