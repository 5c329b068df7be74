#include "news/reader_pager.h"

#include <regex>

#include "fakes/platform_fakes.h"
#include "news/header_table.h"
#include "news/template.h"
#include "platform/keyboard.h"
#include "support/news_site.h"

namespace news {

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

// An article with the sample site's listed headers (Message-ID hidden,
// Subject highlighted), one unlisted header, and the body lines given.
std::string Article(const std::vector<std::string>& body, bool unlisted_header = false) {
  std::string text =
      "From: joe@marmot (Joe Sample)\r\n"
      "Newsgroups: comp.sys.ibm\r\n"
      "Subject: Hello\r\n"
      "Message-ID: <0001@marmot.example.org>\r\n";
  if (unlisted_header) text += "Lines: 30\r\n";
  text += "\r\n";
  for (const std::string& line : body) text += line + "\r\n";
  return text;
}

std::vector<std::string> Numbered(int count, const std::string& prefix = "body ") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

struct Shown {
  char key;
  // The screen text between More prompts, one entry per line, with the
  // prompts' erasing blanks taken out.
  std::vector<std::vector<std::string>> pages;
};

Shown Display(const Site& site, const std::string& article, const std::string& keys, bool verbose = false,
              bool rot13 = false) {
  CapturedScreen console;
  site.WriteFile("news/article", article);
  EXPECT_TRUE(ReadHeaderSettings());
  fakes::FeedKeys(keys);
  Shown shown;
  shown.key = PageArticle(site / "news/article", PagerOptions{verbose, rot13});
  std::string text = std::regex_replace(console.Text(), std::regex("\r +\r"), "");
  size_t start = 0;
  for (;;) {
    size_t prompt = text.find("---MORE---", start);
    std::string chunk = text.substr(start, prompt == std::string::npos ? std::string::npos : prompt - start);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl; (nl = chunk.find('\n', from)) != std::string::npos; from = nl + 1)
      lines.push_back(chunk.substr(from, nl - from));
    if (from < chunk.size()) lines.push_back(chunk.substr(from));
    shown.pages.push_back(lines);
    if (prompt == std::string::npos) break;
    start = prompt + 10;
  }
  return shown;
}

using Page = std::vector<std::string>;

const Page kHeaderPage = {"", "Article 0 in :", "From: joe@marmot (Joe Sample)", "Newsgroups: comp.sys.ibm",
                          "Subject: Hello"};

// Body lines that look like headers are body text: the display shows them
// among the body lines, and the header block's values stand.
TEST(PageArticle, BodyLinesThatLookLikeHeadersAreText) {
  Site site;
  std::string article = Article({"Newsgroups: misc.test", "Subject: Not this", "Message-ID: <2@x>"});
  Shown shown = Display(site, article, " ");
  EXPECT_EQ(shown.pages, (std::vector<Page>{kHeaderPage,
                                            {"", "Newsgroups: misc.test", "Subject: Not this", "Message-ID: <2@x>"}}));
  EXPECT_EQ(HeaderValue("subject"), "Hello");
}

TEST(PageArticle, PagesOfElevenLinesAndOneMoreOnEnter) {
  Site site;
  Shown shown = Display(site, Article(Numbered(30)), " \r\rq");
  EXPECT_EQ(shown.key, '@');
  Page page1 = {""};
  for (int i = 1; i <= 10; ++i) page1.push_back("body " + std::to_string(i));
  EXPECT_EQ(shown.pages, (std::vector<Page>{kHeaderPage, page1, {"body 11"}, {"body 12"}, {}}));
}

TEST(PageArticle, ReadToTheEndGivesAt) {
  Site site;
  Shown shown = Display(site, Article(Numbered(3), true), " ");
  EXPECT_EQ(shown.key, '@');
  EXPECT_EQ(shown.pages, (std::vector<Page>{kHeaderPage, {"Lines: 30", "", "body 1", "body 2", "body 3"}}));
}

// What the keys typed at the More prompt do: a key a reader acts on ends
// the display and comes back as typed, q ends it with '@', any other key
// brings the prompt again.
TEST(PageArticle, KeysAtThePrompt) {
  struct Case {
    std::string keys;
    char result;
    const char* what;
  } cases[] = {
      {"n", 'n', "next unread article"},
      {"N", 'N', "next article"},
      {"=", '=', "titles of unread articles"},
      {"1", '1', "an article number's first digit"},
      {"9", '9', "an article number's first digit"},
      {"-", '-', "previous article"},
      {"p", 'p', "previous article"},
      {"f", 'f', "follow-up"},
      {"r", 'r', "reply by mail"},
      {"u", 'u', "unsubscribe"},
      {"v", 'v', "restart in verbose mode"},
      {"c", 'c', "catch up"},
      {"x", 'x', "restart in ROT13 mode"},
      {"q", '@', "quit"},
      {"zq", '@', "a key without meaning, then quit"},
      {"QzN", 'N', "letters are not folded: Q is not q"},
      {"Q\x1b" "0V\tn", 'n', "Esc, 0, V and Tab mean nothing here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    Shown shown = Display(site, Article(Numbered(3)), c.keys);
    EXPECT_EQ(shown.key, c.result);
    EXPECT_EQ(shown.pages.size(), c.keys.size() + 1);  // one prompt per key read
    EXPECT_EQ(shown.pages[0], kHeaderPage);
  }
}

TEST(PageArticle, FormFeedStartsAPageAndIsNotShown) {
  Site site;
  Shown shown = Display(site, Article({"a", "\fnew page", "b", ""}), "  ");
  EXPECT_EQ(shown.key, '@');
  // An empty line is never taken for a form feed.
  EXPECT_EQ(shown.pages, (std::vector<Page>{kHeaderPage, {"", "a"}, {"b", ""}}));
}

TEST(PageArticle, TabsBecomeEightBlanksAndCountTowardThePage) {
  Site site;
  // Each line: 2 for the line and 1 for each of its two tabs, so six lines
  // fill a page (1 + 6 * 4 = 25).
  Shown shown = Display(site, Article(Numbered(8, "\tx\t")), "  q");
  Page page = {""};
  for (int i = 1; i <= 5; ++i) page.push_back("        x        " + std::to_string(i));
  ASSERT_GE(shown.pages.size(), 3u);
  EXPECT_EQ(shown.pages[1], page);
  EXPECT_EQ(shown.pages[2].size(), 3u);  // lines 6 to 8, then the end
}

// "h" shows the help screen, then the line that was waiting; the next line
// brings the prompt. The help names exactly the keys the prompt acts on:
// each printable key it names in brackets ends the display at once (q, and
// the keys a reader acts on), and no other key does.
TEST(PageArticle, HelpScreenNamesTheKeysThePromptTakes) {
  Site site;
  Shown shown = Display(site, Article(Numbered(3)), "hq");
  EXPECT_EQ(shown.key, '@');
  ASSERT_EQ(shown.pages.size(), 3u);
  Page help = shown.pages[1];
  ASSERT_EQ(help.size(), 15u);
  EXPECT_EQ(help.back(), "");  // the line that was waiting
  help.pop_back();
  EXPECT_EQ(help[0], "[CR]      Show one more line");
  EXPECT_EQ(help[1], "[SP]      Show one more page");
  std::string named;
  for (const std::string& line : help) {
    ASSERT_EQ(line[0], '[') << line;
    std::string keys = line.substr(1, line.find(']') - 1);
    EXPECT_EQ(line.find_first_not_of(' ', keys.size() + 2), 10u) << line;  // the texts start in one column
    if (keys == "number") named += "123456789";
    for (size_t at = 0; at < keys.size(); at += 2)
      if (at + 1 == keys.size() || keys[at + 1] == ',') named += keys[at];
  }
  for (char key = '!'; key <= '~'; ++key) {
    Shown one = Display(site, Article(Numbered(3)), std::string(1, key) + "q");
    bool ended = one.pages.size() == 2;
    EXPECT_EQ(ended, named.find(key) != std::string::npos) << key;
    if (ended) {
      EXPECT_EQ(one.key, key == 'q' ? '@' : key);
    }
  }
}

TEST(PageArticle, VerboseShowsIgnoredHeaders) {
  Site site;
  Shown shown = Display(site, Article({}), " ", true);
  EXPECT_EQ(shown.pages[0], (Page{"", "Article 0 in :", "From: joe@marmot (Joe Sample)", "Newsgroups: comp.sys.ibm",
                                  "Subject: Hello", "Message-ID: <0001@marmot.example.org>"}));
}

TEST(PageArticle, Rot13DecodesTheBodyOnly) {
  Site site;
  std::string long_line(120, 'n');
  Shown shown = Display(site, Article({"Uryyb, jbeyq!", long_line}), " ", false, true);
  EXPECT_EQ(shown.pages[0], (Page{"", "Article 0 in :", "Article restarted in ROT13 mode.",
                                  "From: joe@marmot (Joe Sample)", "Newsgroups: comp.sys.ibm", "Subject: Hello"}));
  EXPECT_EQ(shown.pages[1], (Page{"", "Hello, world!", std::string(100, 'a')}));
}

TEST(PageArticle, FirstLineNamesTheCurrentArticle) {
  Site site;
  CurrentGroup = "comp.sys.ibm";
  CurrentArticle = 70000;
  Shown shown = Display(site, Article({}), " ");
  CurrentGroup.clear();
  CurrentArticle = 0;
  EXPECT_EQ(shown.pages[0][1], "Article 70000 in comp.sys.ibm:");
}

TEST(Rot13Line, RotatesLettersOnlyAndKeepsOneHundred) {
  EXPECT_EQ(Rot13Line("Uryyb"), "Hello");
  EXPECT_EQ(Rot13Line("AMNZamnz 09 @[`{"), "NZAMnzam 09 @[`{");
  EXPECT_EQ(Rot13Line(Rot13Line("The Quick Brown Fox")), "The Quick Brown Fox");
  EXPECT_EQ(Rot13Line(std::string(120, 'a')), std::string(100, 'n'));
  EXPECT_EQ(Rot13Line("\x80\xff"), "\x80\xff");
}

}  // namespace

}  // namespace news
