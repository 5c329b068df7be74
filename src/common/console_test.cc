/*
 * Checks the console functions by feeding keys, calling one function and comparing the exact
 * output it leaves on a captured screen. Take() hands over what was written since the last Take(),
 * so each expectation covers only the calls just before it. One fixture captures plain text, where
 * a line end is "\n"; the other keeps the terminal codes, where it is "\r\n". A colour code is
 * expected only where the colours differ from those last written, so the starting colours and the
 * order of the calls within a test matter.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fakes/platform_fakes.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/test_support.h"

namespace common {

namespace {

using testsupport::CapturedScreen;
using testsupport::Sgr;
using testsupport::TempDir;

// Console output as plain text, and a known starting colour.
class ConsoleTest : public ::testing::Test {
 protected:
  // The platform's current colours outlive a test, so each one starts from the same pair. Setting
  // them writes nothing by itself; a code comes out with the next text.
  void SetUp() override {
    platform::TextColor(kLightGrey);
    platform::TextBackground(kBlack);
  }
  CapturedScreen screen_;
};

// Console output as a terminal gets it, with the colour codes.
class ConsoleColourTest : public ::testing::Test {
 protected:
  // Light grey differs from the colours these tests write first, so the first text is preceded by
  // a code that can be checked.
  void SetUp() override {
    platform::TextColor(kLightGrey);
    platform::TextBackground(kBlack);
  }
  CapturedScreen screen_{true};
};

TEST_F(ConsoleColourTest, ColorWriteSetsTheForegroundAndPutsTheBackgroundBack) {
  ColorWrite(kAtCursor, kAtCursor, kYellow, kBlue, "a", kNothing);
  EXPECT_EQ(platform::CurrentBackground(), kBlack);
  ColorWrite(kAtCursor, kAtCursor, 0, kRed, "b", kNothing);  // foreground 0 keeps yellow
  ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, "c", kNothing);
  // The return to black between "a" and "b" leaves no code of its own, because no text was drawn
  // with it. Before "c" it does show, as that text is written on black.
  EXPECT_EQ(screen_.Take(), Sgr(kYellow, kBlue) + "a" + Sgr(kYellow, kRed) + "b" + Sgr(kYellow, kBlack) + "c");
  EXPECT_EQ(platform::CurrentForeground(), kYellow);
  EXPECT_EQ(platform::CurrentBackground(), kBlack);
}

TEST_F(ConsoleColourTest, ColorWriteBlinksFrom16AndTakesThreeBitsOfTheBackground) {
  // The foreground is 16 + 12 = 28, which gives colour 12 with blinking. The background is 8 + 2 =
  // 10, whose low three bits leave 2, green.
  ColorWrite(kAtCursor, kAtCursor, 16 + kLightRed, 8 + kGreen, "x", kNothing);
  EXPECT_EQ(screen_.Take(), Sgr(kLightRed, kGreen, true) + "x");
}

TEST_F(ConsoleColourTest, ColorWriteMovesOnlyWhenBothCoordinatesAreGiven) {
  platform::GotoXY(3, 2);
  // Throws away the output of the move, so that the next Take() shows whether ColorWrite moved the
  // cursor itself.
  screen_.Take();
  ColorWrite(0, 5, kWhite, 0, "a", kNothing);
  ColorWrite(5, 0, kWhite, 0, "b", kNothing);
  std::string out = screen_.Take();
  EXPECT_EQ(out, Sgr(kWhite, kBlack) + "ab");
  EXPECT_EQ(platform::WhereY(), 2);
  // With one coordinate zero the other is ignored: "a" lands in column 3 and "b" in column 4 of
  // row 2, which leaves the cursor in column 5.
  EXPECT_EQ(platform::WhereX(), 5);
  ColorWrite(10, 4, kWhite, 0, "c", kNothing);
  // The terminal sequence names the row first, so x 10 and y 4 become "4;10". White on black is
  // still in force, hence no colour code.
  EXPECT_EQ(screen_.Take(), "\x1b[4;10Hc");
  EXPECT_EQ(platform::WhereY(), 4);
  EXPECT_EQ(platform::WhereX(), 11);
}

TEST_F(ConsoleColourTest, ColorWriteAfterTheText) {
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "a", kLineEnd);
  EXPECT_EQ(screen_.Take(), Sgr(kWhite, kBlack) + "a\r\n");
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "b", kClearToEnd);
  // No colour code from here on: the first write already set white on black, and the background
  // was put back to black after it.
  EXPECT_EQ(screen_.Take(), "b\x1b[K");
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "c", kClearWindow);
  EXPECT_EQ(screen_.Take(), "c\x1b[H\x1b[2J");
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "d", 7);  // any other value does nothing more
  EXPECT_EQ(screen_.Take(), "d");
}

TEST_F(ConsoleTest, ColorWriteKeepsAt255Characters) {
  // These are one-byte characters, so the byte limit and the character count agree here.
  ColorWrite(kAtCursor, kAtCursor, kKeepColour, kBlack, std::string(300, 'x'), kNothing);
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
  // Echo colour 0 still echoes, in the current colour; only 255 silences it. "~" is 126, the last
  // code that is echoed, while Tab (9) and Enter (13) lie below 32 and are returned without being
  // drawn.
  for (const Case& c : cases) {
    fakes::FeedKeys(c.keys);
    EXPECT_EQ(GetKey(c.echo, c.new_line), c.key) << c.keys;
    EXPECT_EQ(screen_.Take(), c.shown) << c.keys;
  }
}

TEST_F(ConsoleColourTest, GetKeyEchoesInTheEchoColour) {
  fakes::FeedKeys("q");
  EXPECT_EQ(GetKey(kLightGreen, 0), 'q');  // no case folding
  EXPECT_EQ(screen_.Take(), Sgr(kLightGreen, kBlack) + "q");
}

// One typed entry and what must come of it. max_length counts screen columns, echo 255 means no
// echo, and shown holds the raw echo with its backspaces, not the line as it finally looks.
struct ReadLineCase {
  const char* name;
  std::string keys;
  uint8_t max_length, echo, new_line;
  std::string entry, shown;
};
// GoogleTest calls this to print a parameter; without it a failing case would be listed as the raw
// bytes of the struct.
void PrintTo(const ReadLineCase& c, std::ostream* os) { *os << c.name; }


class ReadLineTest : public ConsoleTest, public ::testing::WithParamInterface<ReadLineCase> {};

TEST_P(ReadLineTest, EditsTheEntry) {
  const ReadLineCase& c = GetParam();
  fakes::FeedKeys(c.keys);
  // Not empty on purpose of the check: the "EmptyEntry" case passes only if ReadLine replaces the
  // old text even when nothing is typed.
  std::string entry = "old contents";
  ReadLine(&entry, c.max_length, c.echo, c.new_line);
  EXPECT_EQ(entry, c.entry);
  EXPECT_EQ(screen_.Take(), c.shown);
}

// Rubs out one column: step back, overwrite with a blank, step back again. A character two columns
// wide needs two of each.
const std::string kRub = "\b \b";

// Literals such as "\x1b" "d" are split because a hex escape would take the d as a further digit.
// In "CursorKeysEditWithinTheLine", Left and Home step back 1 + 4 columns, X is put in front and
// the tail redrawn, and Delete takes the H. End redraws "ello", "!" is added, two Lefts stop
// before the o, and Backspace takes the second l: "Xelo!". In "WideCharactersTakeTwoColumns" two
// characters fill all 4 columns, so the third is refused.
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
        // DEL is Backspace, as a Linux terminal sends it.
        ReadLineCase{"OtherKeysAreIgnored", "a\tb\x01\x7f" "c\r", 60, 10, 0, "ac", "ab" + kRub + "c"},
        // Keys without a character type none (the scan code of Up is 'H').
        ReadLineCase{"UpArrowTypesNothing", std::string("\0H", 2) + "\r", 60, 10, 0, "", ""},
        ReadLineCase{"KeysWithoutACharacterTypeNothing",
                     "Hello\x1b[D\x1b[H\x1b[3~\x1b[A\x1b[5~\x1b[2~\x1b[21~\x1bOP\r", 60, 10, 0, "ello",
                     "Hello\b\b\b\b\bello \b\b\b\b\b"},
        ReadLineCase{"CursorKeysEditWithinTheLine", "Hello\x1b[D\x1b[HX\x1b[3~\x1b[F!\x1b[D\x1b[D\b\x1b[C\r", 60, 10,
                     0, "Xelo!",
                     "Hello\b\b\b\b\bXHello\b\b\b\b\bello \b\b\b\b\bello!\b\b\bo! \b\b\bo"},
        ReadLineCase{"CtrlUEmptiesTheLine", "abc\x15" "d\r", 60, 10, 0, "d", "abc" + kRub + kRub + kRub + "d"},
        ReadLineCase{"Utf8CharactersAreKeptWhole", "Caf\xc3\xa9 \xc3\xbc" "ber\r", 60, 10, 0,
                     "Caf\xc3\xa9 \xc3\xbc" "ber", "Caf\xc3\xa9 \xc3\xbc" "ber"},
        ReadLineCase{"WideCharactersTakeTwoColumns", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r", 4, 10, 0,
                     "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
        ReadLineCase{"BackspaceTakesAWholeCharacter", "a\xc3\xa9\b\xf0\x9f\x98\x80\b!\r", 60, 10, 0, "a!",
                     "a\xc3\xa9" + kRub + "\xf0\x9f\x98\x80\b\b  \b\b!"},
        ReadLineCase{"BytesThatAreNoCharacterAreDropped", "Caf\xe9 x\xc3\r", 60, 10, 0, "Caf x", "Caf x"},
        ReadLineCase{"KeysAfterTheLimitAndABackspace", "abc\bd\r", 2, 7, 0, "ad", "ab" + kRub + "d"},
        ReadLineCase{"ZeroMaximumTakesNothing", "abc\r", 0, 7, 0, "", ""}),
    [](const ::testing::TestParamInfo<ReadLineCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleColourTest, ReadLineEchoesInTheEchoColour) {
  fakes::FeedKeys("ab\r");
  std::string entry;
  ReadLine(&entry, 60, kLightGreen, 0);
  EXPECT_EQ(entry, "ab");
  // One code covers both letters, since the colour does not change between them. Enter ends the
  // entry and is not echoed.
  EXPECT_EQ(screen_.Take(), Sgr(kLightGreen, kBlack) + "ab");
}

TEST_F(ConsoleTest, AskYesNo) {
  struct Case {
    std::string keys;
    YesNoEcho echo;
    bool yes;
    std::string shown;
  } cases[] = {
      {"xy", YesNoEcho::kSilent, true, ""},  // the x is ignored
      {"n", YesNoEcho::kEcho, false, "N"},   // echoed upper case
      {"Y", YesNoEcho::kEchoAndEndLine, true, "Y\n"},
      {"\r q12N", YesNoEcho::kEchoAndEndLine, false, "N\n"},
      // a key without a character whose scan code is Y's
      {std::string("\0Yn", 3), YesNoEcho::kEchoAndEndLine, false, "N\n"},
      // a character beyond ASCII answers nothing
      {"\xc3\x9ey", YesNoEcho::kEchoAndEndLine, true, "Y\n"},
  };
  // Keys passed over before the answer must leave nothing in shown. The row that starts with a
  // zero byte gives its length, 3, because a plain literal would end at that byte.
  for (const Case& c : cases) {
    fakes::FeedKeys(c.keys);
    EXPECT_EQ(AskYesNo(c.echo), c.yes) << c.keys;
    EXPECT_EQ(screen_.Take(), c.shown) << c.keys;
  }
}

TEST_F(ConsoleColourTest, AskYesNoEchoesInLightGreen) {
  fakes::FeedKeys("y");
  EXPECT_TRUE(AskYesNo(YesNoEcho::kEcho));
  EXPECT_EQ(screen_.Take(), Sgr(kLightGreen, kBlack) + "Y");
}

TEST_F(ConsoleTest, MorePromptIsErasedAfterTheKey) {
  fakes::FeedKeys("z");
  EXPECT_EQ(MorePrompt(), 'z');
  // The key itself is not drawn, and no line end comes between the prompt and its erasing.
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
  // 0.125 and 0.625 are exact in binary, so they give true halves, 12.5 and 62.5. Rounding halves
  // to even would show 12 and 62, which is what these two rows tell apart from 13 and 63.
  for (const Case& c : cases) {
    fakes::FeedKeys("q");
    EXPECT_EQ(MorePercent(c.fraction), 'q');  // the key comes back unchanged
    // The 19 blanks are the same for one, two or three digits.
    EXPECT_EQ(screen_.Take(), "---MORE--(" + c.percent + "%)-\r" + std::string(19, ' ') + "\r") << c.fraction;
  }
}

TEST_F(ConsoleColourTest, MorePercentColours) {
  fakes::FeedKeys(" ");
  MorePercent(0.426);
  // The erasing follows the last "-" without a code, because EraseLine leaves the colours alone.
  EXPECT_EQ(screen_.Take(), Sgr(kLightRed, kBlack) + "---MORE--" + Sgr(kYellow, kBlack) + "(43%)" +
                                Sgr(kLightRed, kBlack) + "-\r" + std::string(19, ' ') + "\r");
}

TEST_F(ConsoleTest, ErrorAndWarningLines) {
  ShowError("No L.sys file!");
  EXPECT_EQ(screen_.Take(), "Error: No L.sys file!\n");
  ShowWarning("group unknown");
  EXPECT_EQ(screen_.Take(), "Warning: group unknown\n");
  ShowError(std::string(90, 'e'));
  // The 80 columns are for the text alone; "Error: " comes on top, so the whole line is 87 wide.
  EXPECT_EQ(screen_.Take(), "Error: " + std::string(80, 'e') + "\n");
  // The cut counts screen columns and never splits a character.
  ShowError(std::string(78, 'e') + "\xc3\xa9\xe6\x97\xa5!");
  // The 78 letters and the é make 79 columns. The next character needs two and would reach 81, so
  // the cut falls before it, and the "!" is dropped too although one column is free.
  EXPECT_EQ(screen_.Take(), "Error: " + std::string(78, 'e') + "\xc3\xa9\n");
}

TEST_F(ConsoleColourTest, ErrorAndWarningColours) {
  ShowError("x");
  // The prefix has its own colour and the text is always white, so a line takes two codes.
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
  // Only a '$' in last place is a mark: "costs $5 [y/n]" keeps its own and ends the line. "$"
  // alone writes nothing at all, while an empty text still gives a line end.
  for (const Case& c : cases) {
    MenuLine(c.text);
    EXPECT_EQ(screen_.Take(), c.shown) << c.text;
  }
}

TEST_F(ConsoleColourTest, MenuLineHighlightsTheKeysBetweenBrackets) {
  MenuLine("<[^D/.s] end, [^A] abort>");
  std::string cyan = Sgr(kLightCyan, kBlack), red = Sgr(kLightRed, kBlack), white = Sgr(kWhite, kBlack);
  // MenuLine writes character by character, yet "^D/.s" has a single red code, as codes come only
  // at a change. The closing bracket is cyan again before white returns.
  EXPECT_EQ(screen_.Take(), white + "<" + cyan + "[" + red + "^D/.s" + cyan + "]" + white + " end, " + cyan + "[" +
                                red + "^A" + cyan + "]" + white + " abort>\r\n");
}

TEST_F(ConsoleTest, ExitStepLeavesTheForegroundWhiteAndTheBackgroundAsItIs) {
  fakes::RunExitSteps();  // what earlier tests linked
  StartConsole();
  // Set after StartConsole, so the white found at the end must come from the exit run, and the red
  // that stays shows that the step leaves the background alone.
  platform::TextColor(kBlue);
  platform::TextBackground(kRed);
  fakes::RunExitSteps();
  EXPECT_EQ(platform::CurrentForeground(), kWhite);
  EXPECT_EQ(platform::CurrentBackground(), kRed);
}

}  // namespace

}  // namespace common
