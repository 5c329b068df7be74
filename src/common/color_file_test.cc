/*
 * Checks the pager's paging, its handling of names and long lines, and its colour codes. Tests
 * write a small file into a scratch directory, feed the keys that the pauses will read, run
 * ShowColorFile and compare the captured screen. Plain capture serves the tests of text and
 * paging; terminal capture adds the colour sequences that the colour tests compare.
 */
#include "common/color_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/console.h"
#include "fakes/platform_fakes.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/test_support.h"

namespace common {

namespace {

using testsupport::CapturedScreen;
using testsupport::Sgr;
using testsupport::TempDir;

// Output as plain text, or as a terminal gets it, from a known colour.
class PlainScreen : public ::testing::Test {
 protected:
  // The screen's colours outlive a single test, so each one starts from light grey on black
  // whatever ran before.
  void SetUp() override {
    platform::TextColor(kLightGrey);
    platform::TextBackground(kBlack);
  }
  CapturedScreen screen_;
};

class TerminalScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::TextColor(kLightGrey);
    platform::TextBackground(kBlack);
  }
  // With true the sink gets colour sequences and CR LF line ends, as the expected strings below
  // show.
  CapturedScreen screen_{true};
};

// A colour file: lines written as the pager reads them, closed with CR LF.
class ColorFileTest : public PlainScreen {
 protected:
  std::string Write(const std::string& content) {
    dir_.WriteFile("colors.txt", content);
    return dir_ / "colors.txt";
  }
  static std::string NumberedLines(int count) {
    std::string text;
    // Numbers below 10 get a leading zero, so each line up to 99 is 6 characters plus CR LF, 8
    // bytes in all; the percentage below depends on that.
    for (int i = 1; i <= count; ++i) text += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return text;
  }
  TempDir dir_;
};

TEST_F(ColorFileTest, PausesAfter23LinesAndQEndsTheDisplay) {
  std::string path = Write(NumberedLines(24));
  fakes::FeedKeys("q");
  EXPECT_TRUE(ShowColorFile(path));
  std::string expected = "\n" + NumberedLines(23);
  // Plain capture ends lines with LF alone, so the CRs of the file's text are taken out of the
  // expectation.
  for (size_t at; (at = expected.find('\r')) != std::string::npos;) expected.erase(at, 1);
  // 23 lines of 6 characters shown out of 24 lines of 8 bytes.
  long percent = std::lround(23.0 * 6 * 100 / (24 * 8));
  // 138 of 192 bytes gives 72%: line ends count in the file's size but not in what was shown.
  // After the key the prompt is overwritten with 19 blanks between two CRs.
  expected += "---MORE--(" + std::to_string(percent) + "%)-\r" + std::string(19, ' ') + "\r";
  EXPECT_EQ(screen_.Take(), expected);
}

TEST_F(ColorFileTest, AnyOtherKeyShowsTheNextPage) {
  // 47 is two full pages of 23 and one line more, so exactly two pauses come, one for each key
  // fed.
  std::string path = Write(NumberedLines(47));
  fakes::FeedKeys(" x");
  EXPECT_TRUE(ShowColorFile(path));
  std::string out = screen_.Take();
  EXPECT_NE(out.find("line47\n"), std::string::npos);
  size_t first = out.find("---MORE--"), second = out.find("---MORE--", first + 1);
  ASSERT_NE(second, std::string::npos);  // after lines 23 and 46
  EXPECT_EQ(out.find("---MORE--", second + 1), std::string::npos);
  EXPECT_LT(out.find("line23\n"), first);
  EXPECT_GT(out.find("line24\n"), first);
  EXPECT_LT(out.find("line46\n"), second);
  EXPECT_GT(out.find("line47\n"), second);
}

TEST_F(ColorFileTest, UpperCaseQEndsTheDisplayToo) {
  std::string path = Write(NumberedLines(30));
  fakes::FeedKeys("Q");
  EXPECT_TRUE(ShowColorFile(path));
  EXPECT_EQ(screen_.Take().find("line24"), std::string::npos);
}

TEST_F(ColorFileTest, EmptyFileShowsALineEnd) {
  std::string path = Write("");
  EXPECT_TRUE(ShowColorFile(path));
  // The one line end is written before the reading loop, which never runs here.
  EXPECT_EQ(screen_.Take(), "\n");
}

TEST_F(ColorFileTest, MissingFileIsReportedByTheFileDiagnostic) {
  std::string path = dir_ / "none.txt";
  EXPECT_FALSE(ShowColorFile(path));
  // No empty line comes first, because the open fails before the pager writes its line end.
  EXPECT_EQ(screen_.Take(), "Error: File Not Found: Opening " + path + "\n");
}

TEST_F(ColorFileTest, ALongNameIsNotCut) {
  testsupport::ScopedEnv drive("DRELLO_DRIVE_T", dir_.path().c_str());
  // The full name is 70 characters. A file also exists under the first 66, so a name cut there
  // would show "another file" instead of failing.
  std::string name = std::string(59, 'c') + ".txt";  // "T:\\" and this make 66
  dir_.WriteFile(name, "another file\r\n");
  dir_.WriteFile(name + "more", "shown\r\n");
  EXPECT_TRUE(ShowColorFile("T:\\" + name + "more"));
  EXPECT_EQ(screen_.Take(), "\nshown\n");
}

TEST_F(ColorFileTest, LinesAreCutTo100Characters) {
  std::string path = Write(std::string(150, 'a') + "\r\nnext\r\n");
  EXPECT_TRUE(ShowColorFile(path));
  // The 50 characters over the limit are dropped; they do not turn up as a line of their own.
  EXPECT_EQ(screen_.Take(), "\n" + std::string(100, 'a') + "\nnext\n");
}

TEST_F(ColorFileTest, ColourCodesAreNotShown) {
  // The literals are split because a \x escape takes every hex digit that follows: "\x9E" joined
  // to "ab" would be read as one number.
  std::string path = Write("\x81\x9E" "ab\x80\x4C" "c\r\n");
  EXPECT_TRUE(ShowColorFile(path));
  EXPECT_EQ(screen_.Take(), "\nabc\n");
}

class ColorFileColourTest : public TerminalScreen {
 protected:
  TempDir dir_;
};

TEST_F(ColorFileColourTest, ColourCodesSetTheColoursAndCarryOverToTheNextLine) {
  // 129 then 128+16+14: yellow on blue; 128 then 4*16+12: blinking light red on red.
  dir_.WriteFile("c.txt", "\x81\x9E" "a\x80\x4C" "b\r\nc\x81\x87" "d\r\n");
  EXPECT_TRUE(ShowColorFile(dir_ / "c.txt"));
  // Line ends are written on black, so the red background returns only with the "c" of the next
  // line. There 0x87 is 135, less 128 is 7: light grey on black, which also ends the blinking.
  EXPECT_EQ(screen_.Take(), Sgr(kWhite, kBlack) + "\r\n" + Sgr(kYellow, kBlue) + "a" +
                                Sgr(kLightRed, kRed, true) + "b" + Sgr(kLightRed, kBlack, true) + "\r\n" +
                                Sgr(kLightRed, kRed, true) + "c" + Sgr(kLightGrey, kBlack) + "d\r\n");
}

TEST_F(ColorFileColourTest, BlackForegroundIsWrittenBlack) {
  // 0xF0 is 240; less 128 that is 112, so background 7 and foreground 0, the value that ColorWrite
  // would take as "keep the colour".
  dir_.WriteFile("c.txt", "\x81\xF0" "x\r\n");  // black on light grey
  EXPECT_TRUE(ShowColorFile(dir_ / "c.txt"));
  std::string out = screen_.Take();
  EXPECT_NE(out.find(Sgr(kBlack, kLightGrey) + "x"), std::string::npos) << out;
}

TEST_F(ColorFileColourTest, ACodeAtTheEndOfALineReadsNothingOfTheNext) {
  // The second 0x81 is the last byte of its line and has no attribute byte, so it is dropped and
  // the yellow on blue set before stays in force.
  dir_.WriteFile("c.txt", "\x81\x9E" "a\x81\r\n\x9F" "b\r\n");
  EXPECT_TRUE(ShowColorFile(dir_ / "c.txt"));
  std::string out = screen_.Take();
  // The second line's first byte is shown as a character, not taken as a code.
  EXPECT_NE(out.find("a"), std::string::npos);
  EXPECT_NE(out.find("\u0192b"), std::string::npos) << out;  // byte 9F is the glyph f-hook
}

}  // namespace

}  // namespace common
