// The article pager on a real terminal, through news_demo: colours, the
// More prompt, the help screen and ROT13.
#include <gtest/gtest.h>

#include "support/news_site.h"
#include "termtest.h"

namespace news {

namespace {

using news_test::Site;
using termtest::PcColor;

constexpr const char* kArticle =
    "From: joe@marmot (Joe Sample)\r\n"
    "Subject: Uryyb\r\n"
    "Message-ID: <0001@marmot.example.org>\r\n"
    "\r\n";

std::string Body(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "Uryyb " + std::to_string(i) + "\r\n";
  return text;
}

class PagerTerminal : public ::testing::Test {
 protected:
  void Start(const std::string& extra_args = "") {
    site_.WriteFile("lib/news/active", "comp.sys.ibm;world;30;1;17\r\n");
    site_.WriteFile("news/article", std::string(kArticle) + Body(30));
    std::vector<std::string> argv = {testsupport::ProgramPath("news_demo"), "page", site_ / "news/article"};
    if (!extra_args.empty()) argv.push_back(extra_args);
    ASSERT_TRUE(term_.Start(argv, {"DRELLO=" + site_.root()}, site_.root()));
  }
  int Fg(int row, int col) { return PcColor(term_.At(row, col).fg); }
  // The row on which text starts, or -1.
  int RowOf(const std::string& text) {
    for (int r = 0; r < term_.rows(); ++r)
      if (term_.Row(r).rfind(text, 0) == 0) return r;
    return -1;
  }
  void Finish(const std::string& key_line) {
    ASSERT_TRUE(term_.WaitExit());
    EXPECT_EQ(term_.exit_code(), 0);
    EXPECT_NE(term_.Screen().find(key_line), std::string::npos) << term_.Screen();
    EXPECT_TRUE(term_.TerminalInNormalMode());
  }

  Site site_;
  termtest::Terminal term_;
};

TEST_F(PagerTerminal, HeadersAloneFirstThenPagesInColour) {
  Start();
  ASSERT_TRUE(term_.WaitForText("---MORE---"));
  EXPECT_EQ(term_.Row(0), "Article 0 in :");
  EXPECT_EQ(Fg(0, 0), 15);
  EXPECT_EQ(term_.Row(1), "From: joe@marmot (Joe Sample)");
  EXPECT_EQ(Fg(1, 0), 15);   // the name in white
  EXPECT_EQ(Fg(1, 6), 3);    // the value in the low colour of the sample headers file
  EXPECT_EQ(term_.Row(2), "Subject: Uryyb");
  EXPECT_EQ(Fg(2, 9), 11);   // HILIGHT: the high colour
  EXPECT_EQ(term_.Row(3), "---MORE---");  // Message-ID is hidden
  EXPECT_EQ(Fg(3, 0), 12);

  term_.Type(" ");
  ASSERT_TRUE(term_.WaitForText("Uryyb 10\n---MORE---"));
  int first = RowOf("Uryyb 1");
  ASSERT_GT(first, 0);
  EXPECT_EQ(term_.Row(first - 1), "");  // the empty line after the headers
  EXPECT_EQ(Fg(first, 0), 10);          // body lines in light green
  term_.Type("\r");
  ASSERT_TRUE(term_.WaitForText("Uryyb 11\n---MORE---"));
  term_.Type("x");
  Finish("Key: x");
}

TEST_F(PagerTerminal, HelpScreenHighlightsTheKeys) {
  Start();
  ASSERT_TRUE(term_.WaitForText("---MORE---"));
  term_.Type("h");
  ASSERT_TRUE(term_.WaitForText("[x]       Restart article in ROT13 mode"));
  EXPECT_EQ(term_.Row(0), "[CR]      Show one more line");
  EXPECT_EQ(Fg(0, 0), 11);  // brackets light cyan
  EXPECT_EQ(Fg(0, 1), 12);  // key letters light red
  EXPECT_EQ(Fg(0, 3), 11);
  EXPECT_EQ(Fg(0, 10), 15);  // text white
  EXPECT_EQ(term_.Row(13), "[x]       Restart article in ROT13 mode");
  ASSERT_TRUE(term_.WaitForText("---MORE---"));
  term_.Type("Qq");
  Finish("Key: @");
}

TEST_F(PagerTerminal, Rot13Mode) {
  Start("x");
  ASSERT_TRUE(term_.WaitForText("---MORE---"));
  EXPECT_EQ(term_.Row(1), "Article restarted in ROT13 mode.");
  EXPECT_EQ(Fg(1, 0), 12);
  EXPECT_EQ(term_.Row(3), "Subject: Uryyb");  // headers are not decoded
  term_.Type(" ");
  ASSERT_TRUE(term_.WaitForText("Hello 10"));
  term_.Type("n");
  Finish("Key: n");
}

// The number of times text was written to the terminal so far.
size_t TimesWritten(const termtest::Terminal& t, const std::string& text) {
  size_t n = 0;
  for (size_t at = t.RawOutput().find(text); at != std::string::npos; at = t.RawOutput().find(text, at + 1)) ++n;
  return n;
}

// Ctrl-Z at the More prompt under a job-control shell, then fg: the shell
// gets its terminal back as at the program's end, and the pager gets single
// keys again with its prompt drawn anew.
TEST_F(PagerTerminal, SuspendAndContinueUnderAShell) {
  site_.WriteFile("lib/news/active", "comp.sys.ibm;world;30;1;17\r\n");
  site_.WriteFile("news/article", std::string(kArticle) + Body(30));
  ASSERT_TRUE(term_.Start({"/bin/bash", "--norc", "--noprofile", "-i"},
                          {"DRELLO=" + site_.root(), "PS1=shell> ", "HISTFILE=/dev/null"}, site_.root()));
  ASSERT_TRUE(term_.WaitForText("shell>"));
  int commands = 0;
  // Runs a command line in the shell; true once it has run.
  auto run = [&](const std::string& command) {
    std::string n = std::to_string(++commands);
    term_.Type(command + "; echo do\"\"ne" + n + ".\n");
    return term_.WaitForText("\ndone" + n + ".");
  };
  term_.Type(testsupport::ProgramPath("news_demo") + " page " + (site_ / "news/article") + "\n");
  ASSERT_TRUE(term_.WaitForText("---MORE---"));
  term_.Type("\x1a");
  ASSERT_TRUE(term_.WaitForText("Stopped")) << term_.Screen();
  ASSERT_TRUE(run("stty -a | grep -ow -- '-\\?icanon'"));
  EXPECT_NE(term_.Screen().find("\nicanon\n"), std::string::npos) << term_.Screen();
  int row = RowOf("done1.");
  ASSERT_GE(row, 0);
  EXPECT_EQ(term_.At(row, 0).fg, termtest::kDefaultColor) << "the shell writes in its own colours";
  EXPECT_EQ(term_.At(row, 0).bg, termtest::kDefaultColor);

  size_t prompts = TimesWritten(term_, "---MORE---");
  term_.Type("fg\n");
  for (int wait = 0; TimesWritten(term_, "---MORE---") == prompts; ++wait) {
    ASSERT_LT(wait, 50) << "the prompt is drawn again\n" << term_.Screen();
    term_.WaitForText("\x01", 100);
  }
  term_.Type(" ");  // one key, no Enter
  ASSERT_TRUE(term_.WaitForText("Uryyb 10")) << term_.Screen();
  ASSERT_TRUE(term_.WaitForText("---MORE---"));
  term_.Type("x");
  ASSERT_TRUE(term_.WaitForText("Key: x"));
  ASSERT_TRUE(run("stty -a | grep -ow -- '-\\?echo'"));
  EXPECT_NE(term_.Screen().find("\necho\n"), std::string::npos) << term_.Screen();
  term_.Type("exit\n");
  ASSERT_TRUE(term_.WaitExit());
}

}  // namespace

}  // namespace news
