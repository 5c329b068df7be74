#include "artsend/line_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "artsend/message_buffer.h"
#include "common/config.h"
#include "fakes/platform_fakes.h"
#include "platform/keyboard.h"
#include "support/config_values.h"
#include "support/news_site.h"

namespace artsend {

using common::Config;

namespace {

using testsupport::CapturedScreen;

using Lines = std::vector<std::string>;

// What erasing count characters writes.
std::string Rubbed(int count) {
  std::string rub;
  for (int i = 0; i < count; ++i) rub += "\b \b";
  return rub;
}

const std::string kLong69 = std::string(69, 'a');

// A site with a signature file for joe, a spool tmp folder for edittmp, and
// a two-line header block in the buffer ("H1", then the empty line).
class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.MakeDir("spool/uucp/tmp");
    site_.WriteFile("sig/joe", "Joe Sample\r\njoe@marmot\r\n");
    SetConfig(&Config::SIGDIR, site_.root() + "/sig");
    SetConfig(&Config::EPATH, "");
    for (int i = 1; i <= kMessageLines; ++i) StoreLine(i, "old");
    StoreLine(1, "H1");
    StoreLine(2, "");
  }

  // Runs EnterMessage after the two header lines on the keys; the lines in
  // use afterwards (or none after an abort), the screen in plain text.
  int Enter(const std::string& keys, std::string* screen = nullptr, int first = 2) {
    CapturedScreen console;
    fakes::FeedKeys(keys);
    int count = EnterMessage(first, 200);
    if (screen) *screen = console.Text();
    return count;
  }

  Lines Buffer(int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i) lines.push_back(BufferLine(i));
    return lines;
  }

  // An external editor: a shell script with the body given, $1 the file.
  // An editor is started only when standard input is a terminal.
  void Editor(const std::string& body) {
    site_.WriteFile("editor.sh", "#!/bin/sh\n" + body);
    chmod((site_ / "editor.sh").c_str(), 0755);
    SetConfig(&Config::EPATH, site_ / "editor.sh");
    if (!terminal_) terminal_ = std::make_unique<testsupport::TerminalStdin>();
  }

  news_test::Site site_;
  std::unique_ptr<testsupport::TerminalStdin> terminal_;
};

TEST_F(LineEditorTest, EndsAndAbortsOnlyOnTheirExactCommands) {
  struct Case {
    const char* keys;
    int count;  // 0: aborted
    Lines body;
  } cases[] = {
      {"one\ntwo\n.s\n", 7, {"one", "two", "---", "Joe Sample", "joe@marmot"}},
      {"one\n.\n", 6, {"one", "---", "Joe Sample", "joe@marmot"}},
      {"one\n\x04", 6, {"one", "---", "Joe Sample", "joe@marmot"}},
      {"one\n.ns\n.s\n", 3, {"one"}},
      {".ns\none\n.s\n", 3, {"one"}},
      {"\x04", 5, {"---", "Joe Sample", "joe@marmot"}},
      {"one\n.a\n", 0, {}},
      {"one\n\x01", 0, {}},
      // Ctrl-A and Ctrl-D are commands only at the start of a line.
      {"x\x04y\x01z\n.ns\n.\n", 3, {"xyz"}},
      // Other spellings are text.
      {".S\n.s \n. s\n.ns \n.a.\n.ns\n.s\n", 7, {".S", ".s ", ". s", ".ns ", ".a."}},
      // A tilde with one character is an escape (an unknown one is dropped);
      // with two it is text.
      {"~x\n~xy\n~\n.ns\n.s\n", 4, {"~xy", "~"}},
  };
  for (const Case& c : cases) {
    SetUp();
    int count = Enter(c.keys);
    EXPECT_EQ(count, c.count) << c.keys;
    if (count > 0) {
      EXPECT_EQ(Buffer(3, count), c.body) << c.keys;
    }
    EXPECT_EQ(BufferLine(1), "H1");
  }
}

TEST_F(LineEditorTest, AnnouncesItselfAndLeavesNoLineForCommands) {
  std::string screen;
  Enter("a\n~?\n.ns\nb\n.s\n", &screen);
  EXPECT_EQ(Buffer(3, 5), (Lines{"a", "b", ""}));
  EXPECT_EQ(screen,
            "Line Editor Message Entry. 195 lines maximum.\n"
            "<<< [^D/.s/.] on a new line to end message, [^A/.a] to abort >>>\n\n"
            "a\n~?\nTilde Escapes supported:\n~p  - print message buffer\n~v  - excape to editor\n\n"
            ".ns - do not append signature\n.ns\nb\n.s");
}

TEST_F(LineEditorTest, WrapsAtColumn75) {
  struct Case {
    std::string keys;
    Lines body;
    std::string rubbed;  // the erasing the wrap writes
  } cases[] = {
      // A blank at column 70: the last word moves to the next line.
      {kLong69 + " bcdef" + "gh\n.ns\n.s\n", {kLong69 + " ", "bcdefgh"}, Rubbed(5)},
      // Typed blank at column 75: nothing moves.
      {std::string(74, 'a') + " b\n.ns\n.s\n", {std::string(74, 'a') + " ", "b"}, ""},
      // No blank: the first 75 characters and a hyphen.
      {std::string(75, 'a') + "b\n.ns\n.s\n", {std::string(75, 'a') + "-", "b"}, ""},
      // A Tab that jumps over column 75 wraps too; the line keeps 80 columns.
      {std::string(73, 'a') + "\tb\n.ns\n.s\n", {std::string(73, 'a') + "       ", "b"}, ""},
      {std::string(60, 'a') + "\tb\n.ns\n.s\n", {std::string(60, 'a') + "        b"}, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string screen;
    int count = Enter(c.keys, &screen);
    ASSERT_EQ(count, 2 + static_cast<int>(c.body.size())) << c.keys;
    EXPECT_EQ(Buffer(3, count), c.body) << c.keys;
    if (!c.rubbed.empty()) {
      // The moved word is erased at the end of the line and written again
      // at the start of the next one.
      EXPECT_NE(screen.find("bcdef" + c.rubbed + "\nbcdefgh\n"), std::string::npos) << screen;
    }
  }
}

TEST_F(LineEditorTest, BackspaceEscAndOtherKeys) {
  struct Case {
    std::string keys;
    Lines body;
  } cases[] = {
      {"abc\bd\x7f" "e\n.ns\n.s\n", {"abe"}},                // both Backspace keys
      {"abc\x1b" "de\n.ns\n.s\n", {"de"}},                   // Esc empties the line
      {"a\x02\x7\x1f\x80\xff" "b\n.ns\n.s\n", {"ab"}},       // other control keys and bytes
      {"a\tb\n.ns\n.s\n", {"a        b"}},                   // Tab: eight blanks
  };
  for (const Case& c : cases) {
    SetUp();
    int count = Enter(c.keys);
    ASSERT_EQ(count, 3) << c.keys;
    EXPECT_EQ(Buffer(3, 3), c.body) << c.keys;
  }
}

TEST_F(LineEditorTest, BackspaceOnAnEmptyLineMovesBackALine) {
  std::string screen;
  // Back from line 4 to line 3, which comes back for editing; "x" is
  // ignored while the editor waits for Esc.
  ASSERT_EQ(Enter("first\n\bx\x1b" "fi\x1b" "FIRST\nsecond\n.ns\n.s\n", &screen), 4);
  EXPECT_EQ(Buffer(3, 4), (Lines{"FIRST", "second"}));
  EXPECT_NE(screen.find("first\nMoving back one line. Hit [esc]\r" + std::string(32, ' ') + "\rfirstfi" + Rubbed(7) + "FIRST\n"),
            std::string::npos)
      << screen;

  // From the first body line into the header block: its closing empty line
  // comes back empty and can be filled; further back is the header itself.
  SetUp();
  ASSERT_EQ(Enter("\b\x1bsep\nbody\n.ns\n.s\n"), 3);
  EXPECT_EQ(Buffer(1, 3), (Lines{"H1", "sep", "body"}));
  SetUp();
  ASSERT_EQ(Enter("\b\x1b\b\x1b!\n\nbody\n.ns\n.s\n"), 3);
  EXPECT_EQ(Buffer(1, 3), (Lines{"H1!", "", "body"}));
  // On line 1 there is nothing to go back to.
  SetUp();
  ASSERT_EQ(Enter("\b\x1b\b\x1b\b\b\bX\n\n.ns\n.s\n"), 2);
  EXPECT_EQ(Buffer(1, 2), (Lines{"X", ""}));
}

TEST_F(LineEditorTest, MovingBackALongLineWrapsItWithoutLosingAKey) {
  // A header line of 78 characters taken back and typed on: the word that
  // passes column 75 moves on, nothing typed is lost.
  StoreLine(2, std::string(72, 'h') + " tail");
  StoreLine(3, "");
  ASSERT_EQ(Enter("\b\x1b\b\x1bZ\n.ns\n.s\n", nullptr, 3), 3);
  EXPECT_EQ(Buffer(2, 3), (Lines{std::string(72, 'h') + " ", "tailZ"}));
}

// A line taken back keeps every byte, also of text in another encoding
// (from an external editor), and UTF-8 text stays whole under Backspace.
TEST_F(LineEditorTest, MovingBackKeepsTheLineAsItWas) {
  StoreLine(2, "Caf\xe9 K\xc3\xb6ln");
  StoreLine(3, "");
  ASSERT_EQ(Enter("\b\x1b\b\x1b\b!\n.ns\n.s\n", nullptr, 3), 2);
  EXPECT_EQ(Buffer(2, 2), (Lines{"Caf\xe9 K\xc3\xb6l!"}));
  SetUp();
  ASSERT_EQ(Enter("K\xc3\xb6\b\xc3\xb6ln \xe6\x97\xa5\b\n.ns\n.s\n"), 3);
  EXPECT_EQ(Buffer(3, 3), (Lines{"K\xc3\xb6ln "}));
}

TEST_F(LineEditorTest, TildeP_ShowsTheWholeBuffer) {
  std::string screen;
  Enter("body\n~p\n.ns\n.s\n", &screen);
  EXPECT_NE(screen.find("~p\n\nMessage Contains:\nH1\n\nbody\n\nContinue...\n\n.ns"), std::string::npos) << screen;
}

TEST_F(LineEditorTest, TwoMoreLinesWarningAndFullBuffer) {
  // 191 body lines after the header; line 194 waits for Esc, 195 is the
  // last, then entry ends by itself and the signature gets only "---".
  std::string keys;
  for (int i = 3; i <= 193; ++i) keys += "l" + std::to_string(i) + "\n";
  keys += "z\x1b" "l194\nl195\n";
  std::string screen;
  ASSERT_EQ(Enter(keys, &screen), 196);
  EXPECT_EQ(Buffer(193, 196), (Lines{"l193", "l194", "l195", "---"}));
  EXPECT_NE(screen.find("l193\n2 more lines! (hit [ESC])" + Rubbed(25) + "l194\nl195\n"), std::string::npos);
  EXPECT_EQ(screen.find("2 more lines!"), screen.rfind("2 more lines!"));
}

TEST_F(LineEditorTest, SignatureIsCutToTheRoomLeft) {
  std::string sig;
  for (int i = 1; i <= 10; ++i) sig += "sig" + std::to_string(i) + "\n";
  site_.WriteFile("sig/joe", sig);
  std::string keys;
  for (int i = 3; i <= 190; ++i) keys += "l\n";
  keys += ".\n";
  ASSERT_EQ(Enter(keys), 195);
  EXPECT_EQ(Buffer(190, 195), (Lines{"l", "---", "sig1", "sig2", "sig3", "sig4"}));
  // Without a signature file nothing is added.
  SetUp();
  std::remove((site_ / "sig/joe").c_str());
  ASSERT_EQ(Enter("a\n.\n"), 3);
}

TEST_F(LineEditorTest, EditorEscapeHandsTheBufferOverAndTakesItBack) {
  // The editor upper-cases the file and adds a line.
  Editor("tr a-z A-Z < \"$1\" > \"$1.new\" && echo added >> \"$1.new\" && mv \"$1.new\" \"$1\"\n");
  std::string screen;
  ASSERT_EQ(Enter("body\n~v\nmore\n.ns\n.s\n", &screen), 5);
  EXPECT_EQ(Buffer(1, 5), (Lines{"H1", "", "BODY", "added", "more"}));
  EXPECT_NE(screen.find("~v\n\nContinue...\n\nmore"), std::string::npos) << screen;
  EXPECT_EQ(site_.Names("spool/uucp/tmp"), std::vector<std::string>{});

  // An editor that is not there: the message goes on.
  SetUp();
  SetConfig(&Config::EPATH, site_ / "no-editor");
  ASSERT_EQ(Enter("body\n~V\nmore\n.ns\n.s\n", &screen), 4);
  EXPECT_NE(screen.find("~V\nError: No editor defined. Continue message...\nmore"), std::string::npos) << screen;

  // An editor that removes the file: the buffer stays as it was.
  SetUp();
  Editor("rm \"$1\"\n");
  ASSERT_EQ(Enter("body\n~v\nmore\n.ns\n.s\n", &screen), 4);
  EXPECT_EQ(Buffer(3, 4), (Lines{"body", "more"}));
}

TEST_F(LineEditorTest, EditorEscapeWithAMessageTooBig) {
  // The editor makes the file 195 lines long (the limit reached).
  Editor("seq 1 195 > \"$1\"\n");
  std::string screen;
  // T: entry ends at once; only "---" of the signature fits. Neither x nor
  // F7 (0, then its scan code 65 'A') answers the question.
  ASSERT_EQ(Enter(std::string("~v\nx\0At", 8), &screen), 196);
  EXPECT_EQ(Buffer(194, 196), (Lines{"194", "195", "---"}));
  EXPECT_NE(screen.find("WARNING: Edited message too big. [T]runcate, [E]dit, [A]bort? T\n"), std::string::npos);

  // E: the editor runs again at once; the second time it leaves less.
  SetUp();
  site_.WriteFile("count", "");
  Editor("echo x >> " + (site_ / "count") + "\nif [ $(wc -l < " + (site_ / "count") +
         ") -eq 1 ]; then seq 1 300 > \"$1\"; else head -n 3 \"$1\" > \"$1.n\"; mv \"$1.n\" \"$1\"; fi\n");
  ASSERT_EQ(Enter("~v\ne.ns\n.s\n", &screen), 3);
  EXPECT_EQ(Buffer(1, 3), (Lines{"1", "2", "3"}));

  // A: the program ends, nothing posted.
  SetUp();
  Editor("seq 1 195 > \"$1\"\n");
  EXPECT_EXIT(Enter("~v\na"), ::testing::ExitedWithCode(1), "");
}

}  // namespace

}  // namespace artsend
