// The article pager on a real terminal, through news_demo: colours, the
// More prompt, the help screen and ROT13.
#include <gtest/gtest.h>

#include "news/news_test_support.h"
#include "termtest.h"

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

}  // namespace
