#include "common/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/test_support.h"

namespace {

using testsupport::CapturedScreen;
using testsupport::Sgr;
using testsupport::TempDir;

// Console output as plain text, and a known starting colour.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::TextColor(kLightGrey);
    platform::TextBackground(kBlack);
  }
  CapturedScreen screen_;
};

// Console output as a terminal gets it, with the colour codes.
class ConsoleColourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::TextColor(kLightGrey);
    platform::TextBackground(kBlack);
  }
  CapturedScreen screen_{true};
};

TEST_F(ConsoleColourTest, ColorWriteSetsTheForegroundAndPutsTheBackgroundBack) {
  ColorWrite(0, 0, kYellow, kBlue, "a", kNothing);
  EXPECT_EQ(platform::CurrentBackground(), kBlack);
  ColorWrite(0, 0, 0, kRed, "b", kNothing);  // foreground 0 keeps yellow
  ColorWrite(0, 0, 0, 0, "c", kNothing);
  EXPECT_EQ(screen_.Take(), Sgr(kYellow, kBlue) + "a" + Sgr(kYellow, kRed) + "b" + Sgr(kYellow, kBlack) + "c");
  EXPECT_EQ(platform::CurrentForeground(), kYellow);
  EXPECT_EQ(platform::CurrentBackground(), kBlack);
}

TEST_F(ConsoleColourTest, ColorWriteBlinksFrom16AndTakesThreeBitsOfTheBackground) {
  ColorWrite(0, 0, 16 + kLightRed, 8 + kGreen, "x", kNothing);
  EXPECT_EQ(screen_.Take(), Sgr(kLightRed, kGreen, true) + "x");
}

TEST_F(ConsoleColourTest, ColorWriteMovesOnlyWhenBothCoordinatesAreGiven) {
  platform::GotoXY(3, 2);
  screen_.Take();
  ColorWrite(0, 5, kWhite, 0, "a", kNothing);
  ColorWrite(5, 0, kWhite, 0, "b", kNothing);
  std::string out = screen_.Take();
  EXPECT_EQ(out, Sgr(kWhite, kBlack) + "ab");
  EXPECT_EQ(platform::WhereY(), 2);
  EXPECT_EQ(platform::WhereX(), 5);
  ColorWrite(10, 4, kWhite, 0, "c", kNothing);
  EXPECT_EQ(screen_.Take(), "\x1b[4;10Hc");
  EXPECT_EQ(platform::WhereY(), 4);
  EXPECT_EQ(platform::WhereX(), 11);
}

TEST_F(ConsoleColourTest, ColorWriteAfterTheText) {
  ColorWrite(0, 0, kWhite, 0, "a", kLineEnd);
  EXPECT_EQ(screen_.Take(), Sgr(kWhite, kBlack) + "a\r\n");
  ColorWrite(0, 0, kWhite, 0, "b", kClearToEnd);
  EXPECT_EQ(screen_.Take(), "b\x1b[K");
  ColorWrite(0, 0, kWhite, 0, "c", kClearWindow);
  EXPECT_EQ(screen_.Take(), "c\x1b[H\x1b[2J");
  ColorWrite(0, 0, kWhite, 0, "d", 7);  // any other value does nothing more
  EXPECT_EQ(screen_.Take(), "d");
}

TEST_F(ConsoleTest, ColorWriteKeepsAt255Characters) {
  ColorWrite(0, 0, 0, 0, std::string(300, 'x'), kNothing);
  EXPECT_EQ(screen_.Take(), std::string(255, 'x'));
}

TEST_F(ConsoleTest, GetKeyEchoesPrintableKeysOnly) {
  struct Case {
    std::string keys;
    uint8_t echo, new_line;
    uint8_t key;
    std::string shown;
  } cases[] = {
      {"x", kLightGreen, 0, 'x', "x"},
      {"x", 255, 0, 'x', ""},
      {"x", 255, 1, 'x', "\n"},
      {"\t", kLightGreen, 1, 9, "\n"},  // not echoed, the line end still comes
      {"~", 0, 0, '~', "~"},
      {"\r", kLightGreen, 0, 13, ""},
  };
  for (const Case& c : cases) {
    platform::FeedKeys(c.keys);
    EXPECT_EQ(GetKey(c.echo, c.new_line), c.key) << c.keys;
    EXPECT_EQ(screen_.Take(), c.shown) << c.keys;
  }
}

TEST_F(ConsoleColourTest, GetKeyEchoesInTheEchoColour) {
  platform::FeedKeys("q");
  EXPECT_EQ(GetKey(kLightGreen, 0), 'q');  // no case folding
  EXPECT_EQ(screen_.Take(), Sgr(kLightGreen, kBlack) + "q");
}

struct ReadLineCase {
  const char* name;
  std::string keys;
  uint8_t max_length, echo, new_line;
  std::string entry, shown;
};
void PrintTo(const ReadLineCase& c, std::ostream* os) { *os << c.name; }


class ReadLineTest : public ConsoleTest, public ::testing::WithParamInterface<ReadLineCase> {};

TEST_P(ReadLineTest, EditsTheEntry) {
  const ReadLineCase& c = GetParam();
  platform::FeedKeys(c.keys);
  std::string entry = "old contents";
  ReadLine(&entry, c.max_length, c.echo, c.new_line);
  EXPECT_EQ(entry, c.entry);
  EXPECT_EQ(screen_.Take(), c.shown);
}

const std::string kRub = "\b \b";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTest,
    ::testing::Values(
        ReadLineCase{"StopsAtTheMaximum", "abc\r", 2, 7, 0, "ab", "ab"},
        ReadLineCase{"EndsTheLine", "group\r", 60, 10, 1, "group", "group\n"},
        ReadLineCase{"EmptyEntry", "\r", 60, 10, 0, "", ""},
        ReadLineCase{"BackspaceOnEmptyWritesNothing", "\b\ba\r", 60, 10, 0, "a", "a"},
        ReadLineCase{"BackspaceDropsTheLastCharacter", "ab\bc\r", 60, 10, 0, "ac", "ab" + kRub + "c"},
        ReadLineCase{"EscapeRubsOutEveryCharacter", "abc\x1b" "d\r", 60, 10, 0, "d",
                     "abc" + kRub + kRub + kRub + "d"},
        ReadLineCase{"EscapeOnEmptyWritesNothing", "\x1b" "d\r", 60, 10, 0, "d", "d"},
        ReadLineCase{"EscapeWithoutEcho", "abc\x1b" "d\r", 60, 255, 0, "d", ""},
        ReadLineCase{"NoEcho", "se\bcret\r", 60, 255, 1, "scret", "\n"},
        ReadLineCase{"OtherKeysAreIgnored", "a\tb\x01\x7f" "c\r", 60, 10, 0, "abc", "abc"},
        ReadLineCase{"UpArrowEntersH", std::string("\0H", 2) + "\r", 60, 10, 0, "H", "H"},
        ReadLineCase{"UpArrowFromTheTerminalEntersH", "x\x1b[Ay\r", 60, 10, 0, "xHy", "xHy"},
        ReadLineCase{"KeysAfterTheLimitAndABackspace", "abc\bd\r", 2, 7, 0, "ad", "ab" + kRub + "d"},
        ReadLineCase{"ZeroMaximumTakesNothing", "abc\r", 0, 7, 0, "", ""}),
    [](const ::testing::TestParamInfo<ReadLineCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleColourTest, ReadLineEchoesInTheEchoColour) {
  platform::FeedKeys("ab\r");
  std::string entry;
  ReadLine(&entry, 60, kLightGreen, 0);
  EXPECT_EQ(entry, "ab");
  EXPECT_EQ(screen_.Take(), Sgr(kLightGreen, kBlack) + "ab");
}

TEST_F(ConsoleTest, AskYesNo) {
  struct Case {
    std::string keys;
    uint8_t mode;
    bool yes;
    std::string shown;
  } cases[] = {
      {"xy", 2, true, ""},   // silent, the x is ignored
      {"n", 0, false, "N"},  // echoed upper case
      {"Y", 1, true, "Y\n"},
      {"\r q12N", 1, false, "N\n"},
      {"y", 255, true, ""},
  };
  for (const Case& c : cases) {
    platform::FeedKeys(c.keys);
    EXPECT_EQ(AskYesNo(c.mode), c.yes) << c.keys;
    EXPECT_EQ(screen_.Take(), c.shown) << c.keys;
  }
}

TEST_F(ConsoleColourTest, AskYesNoEchoesInLightGreen) {
  platform::FeedKeys("y");
  EXPECT_TRUE(AskYesNo(0));
  EXPECT_EQ(screen_.Take(), Sgr(kLightGreen, kBlack) + "Y");
}

TEST_F(ConsoleTest, MorePromptIsErasedAfterTheKey) {
  platform::FeedKeys("z");
  EXPECT_EQ(MorePrompt(), 'z');
  EXPECT_EQ(screen_.Take(), "---MORE---\r" + std::string(10, ' ') + "\r");
}

TEST_F(ConsoleTest, MorePercentShowsTheRoundedPercentage) {
  struct Case {
    double fraction;
    std::string percent;
  } cases[] = {
      {0.426, "43"}, {1.0, "100"}, {0.0, "0"}, {0.424, "42"}, {0.999, "100"}, {0.07, "7"},
      {0.125, "13"}, {0.625, "63"},  // halves go away from zero
  };
  for (const Case& c : cases) {
    platform::FeedKeys("q");
    EXPECT_EQ(MorePercent(c.fraction), 'q');  // the key comes back unchanged
    EXPECT_EQ(screen_.Take(), "---MORE--(" + c.percent + "%)-\r" + std::string(19, ' ') + "\r") << c.fraction;
  }
}

TEST_F(ConsoleColourTest, MorePercentColours) {
  platform::FeedKeys(" ");
  MorePercent(0.426);
  EXPECT_EQ(screen_.Take(), Sgr(kLightRed, kBlack) + "---MORE--" + Sgr(kYellow, kBlack) + "(43%)" +
                                Sgr(kLightRed, kBlack) + "-\r" + std::string(19, ' ') + "\r");
}

TEST_F(ConsoleTest, ErrorAndWarningLines) {
  ShowError("No L.sys file!");
  EXPECT_EQ(screen_.Take(), "Error: No L.sys file!\n");
  ShowWarning("group unknown");
  EXPECT_EQ(screen_.Take(), "Warning: group unknown\n");
  ShowError(std::string(90, 'e'));
  EXPECT_EQ(screen_.Take(), "Error: " + std::string(80, 'e') + "\n");
}

TEST_F(ConsoleColourTest, ErrorAndWarningColours) {
  ShowError("x");
  EXPECT_EQ(screen_.Take(), Sgr(kLightRed, kBlack) + "Error: " + Sgr(kWhite, kBlack) + "x\r\n");
  ShowWarning("y");
  EXPECT_EQ(screen_.Take(), Sgr(kLightMagenta, kBlack) + "Warning: " + Sgr(kWhite, kBlack) + "y\r\n");
}

TEST_F(ConsoleTest, MenuLineDropsAFinalDollarAndTheLineEnd) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"[q]       Quit this newsgroup", "[q]       Quit this newsgroup\n"},
      {"Your choice: $", "Your choice: "},
      {"costs $5 [y/n]", "costs $5 [y/n]\n"},
      {"$", ""},
      {"", "\n"},
      {std::string(85, 'm'), std::string(80, 'm') + "\n"},
      {std::string(79, 'm') + "$" + "tail", std::string(79, 'm')},  // "$" last after the cut
  };
  for (const Case& c : cases) {
    MenuLine(c.text);
    EXPECT_EQ(screen_.Take(), c.shown) << c.text;
  }
}

TEST_F(ConsoleColourTest, MenuLineHighlightsTheKeysBetweenBrackets) {
  MenuLine("<[^D/.s] end, [^A] abort>");
  std::string cyan = Sgr(kLightCyan, kBlack), red = Sgr(kLightRed, kBlack), white = Sgr(kWhite, kBlack);
  EXPECT_EQ(screen_.Take(), white + "<" + cyan + "[" + red + "^D/.s" + cyan + "]" + white + " end, " + cyan + "[" +
                                red + "^A" + cyan + "]" + white + " abort>\r\n");
}

TEST_F(ConsoleTest, StartupNotesShowNothing) {
  StartupNote("StartUp: <fdlib> Initialization");
  EXPECT_EQ(LastStartupNote(), "StartUp: <fdlib> Initialization");
  StartupNote(std::string(80, 'n'));
  EXPECT_EQ(LastStartupNote(), std::string(70, 'n'));
  EXPECT_EQ(screen_.Take(), "");
}

TEST_F(ConsoleTest, ExitStepLeavesTheForegroundWhiteAndPutsTheSavedStepBack) {
  static bool earlier_ran = false;
  platform::ExitStep before = platform::ExitProc;
  platform::ExitProc = [] { earlier_ran = true; };
  platform::ExitStep earlier = platform::ExitProc;
  StartConsole();
  ASSERT_NE(platform::ExitProc, earlier);
  platform::TextColor(kBlue);
  platform::TextBackground(kRed);
  platform::ExitStep step = platform::ExitProc;
  platform::ExitProc = nullptr;
  step();
  EXPECT_EQ(platform::ExitProc, earlier);
  EXPECT_EQ(platform::CurrentForeground(), kWhite);
  EXPECT_EQ(platform::CurrentBackground(), kRed);  // the background is left as it is
  EXPECT_FALSE(earlier_ran);
  platform::ExitProc = before;
}

// A colour file: lines written as the pager reads them, closed with CR LF.
class ColorFileTest : public ConsoleTest {
 protected:
  std::string Write(const std::string& content) {
    dir_.WriteFile("colors.txt", content);
    return dir_ / "colors.txt";
  }
  static std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return text;
  }
  TempDir dir_;
};

TEST_F(ColorFileTest, PausesAfter23LinesAndQEndsTheDisplay) {
  std::string path = Write(NumberedLines(24));
  platform::FeedKeys("q");
  EXPECT_TRUE(ShowColorFile(path));
  std::string expected = "\n" + NumberedLines(23);
  for (size_t at; (at = expected.find('\r')) != std::string::npos;) expected.erase(at, 1);
  // 23 lines of 6 characters shown out of 24 lines of 8 bytes.
  long percent = std::lround(23.0 * 6 * 100 / (24 * 8));
  expected += "---MORE--(" + std::to_string(percent) + "%)-\r" + std::string(19, ' ') + "\r";
  EXPECT_EQ(screen_.Take(), expected);
}

TEST_F(ColorFileTest, AnyOtherKeyShowsTheNextPage) {
  std::string path = Write(NumberedLines(47));
  platform::FeedKeys(" x");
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
  platform::FeedKeys("Q");
  EXPECT_TRUE(ShowColorFile(path));
  EXPECT_EQ(screen_.Take().find("line24"), std::string::npos);
}

TEST_F(ColorFileTest, EmptyFileShowsALineEnd) {
  std::string path = Write("");
  EXPECT_TRUE(ShowColorFile(path));
  EXPECT_EQ(screen_.Take(), "\n");
}

TEST_F(ColorFileTest, MissingFileIsReportedByTheFileDiagnostic) {
  std::string path = dir_ / "none.txt";
  EXPECT_FALSE(ShowColorFile(path));
  EXPECT_EQ(screen_.Take(), "Error: File Not Found: Opening " + path + "\n");
}

TEST_F(ColorFileTest, NameIsCutTo66Characters) {
  testsupport::ScopedEnv drive("DRELLO_DRIVE_T", dir_.path().c_str());
  std::string name = std::string(59, 'c') + ".txt";  // "T:\\" and this make 66
  dir_.WriteFile(name, "shown\r\n");
  EXPECT_TRUE(ShowColorFile("T:\\" + name + "more"));
  EXPECT_EQ(screen_.Take(), "\nshown\n");
}

TEST_F(ColorFileTest, LinesAreCutTo100Characters) {
  std::string path = Write(std::string(150, 'a') + "\r\nnext\r\n");
  EXPECT_TRUE(ShowColorFile(path));
  EXPECT_EQ(screen_.Take(), "\n" + std::string(100, 'a') + "\nnext\n");
}

TEST_F(ColorFileTest, ColourCodesAreNotShown) {
  std::string path = Write("\x81\x9E" "ab\x80\x4C" "c\r\n");
  EXPECT_TRUE(ShowColorFile(path));
  EXPECT_EQ(screen_.Take(), "\nabc\n");
}

class ColorFileColourTest : public ConsoleColourTest {
 protected:
  TempDir dir_;
};

TEST_F(ColorFileColourTest, ColourCodesSetTheColoursAndCarryOverToTheNextLine) {
  // 129 then 128+16+14: yellow on blue; 128 then 4*16+12: blinking light red on red.
  dir_.WriteFile("c.txt", "\x81\x9E" "a\x80\x4C" "b\r\nc\x81\x87" "d\r\n");
  EXPECT_TRUE(ShowColorFile(dir_ / "c.txt"));
  EXPECT_EQ(screen_.Take(), Sgr(kWhite, kBlack) + "\r\n" + Sgr(kYellow, kBlue) + "a" +
                                Sgr(kLightRed, kRed, true) + "b" + Sgr(kLightRed, kBlack, true) + "\r\n" +
                                Sgr(kLightRed, kRed, true) + "c" + Sgr(kLightGrey, kBlack) + "d\r\n");
}

TEST_F(ColorFileColourTest, BlackForegroundIsWrittenBlack) {
  dir_.WriteFile("c.txt", "\x81\xF0" "x\r\n");  // black on light grey
  EXPECT_TRUE(ShowColorFile(dir_ / "c.txt"));
  std::string out = screen_.Take();
  EXPECT_NE(out.find(Sgr(kBlack, kLightGrey) + "x"), std::string::npos) << out;
}

TEST_F(ColorFileColourTest, ACodeAtTheEndOfALineReadsNothingOfTheNext) {
  dir_.WriteFile("c.txt", "\x81\x9E" "a\x81\r\n\x9F" "b\r\n");
  EXPECT_TRUE(ShowColorFile(dir_ / "c.txt"));
  std::string out = screen_.Take();
  // The second line's first byte is shown as a character, not taken as a code.
  EXPECT_NE(out.find("a"), std::string::npos);
  EXPECT_NE(out.find("\u0192b"), std::string::npos) << out;  // byte 9F is the glyph f-hook
}

}  // namespace
