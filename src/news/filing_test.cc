#include "news/filing.h"

#include "news/header_table.h"
#include "support/news_site.h"

namespace news {

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

TEST(ReadArticleHeaders, TheHeaderBlockAsFields) {
  struct Case {
    const char* article;
    std::vector<std::pair<std::string, std::string>> fields;
  } cases[] = {
      {"Subject:  Hello  \nNewsgroups: a,b\n\nBody: not a header\n", {{"Subject", "Hello"}, {"Newsgroups", "a,b"}}},
      // Folded lines go on with the line before, each without its blanks.
      {"Newsgroups: a,\n\tb,\n   c\nPath: x\n", {{"Newsgroups", "a,b,c"}, {"Path", "x"}}},
      // A line without ":" is no header line and ends the one before; a
      // folded line before any header goes nowhere.
      {"  lost\nno colon\n\tlost too\nFrom: joe\n", {{"From", "joe"}}},
      // Names keep their letter case and whatever stands before the ":".
      {"NEWSGROUPS:misc\nX Y : z\nEmpty:\n", {{"NEWSGROUPS", "misc"}, {"X Y ", "z"}, {"Empty", ""}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.article);
    Site site;
    site.WriteFile("news/article", c.article);
    ArticleHeaders headers = ReadArticleHeaders(site / "news/article");
    EXPECT_TRUE(headers.read);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const HeaderField& f : headers.fields) fields.emplace_back(f.name, f.value);
    EXPECT_EQ(fields, c.fields);
  }
  Site site;
  site.WriteFile("news/article", "Newsgroups: a\nnewsgroups: b\n");
  EXPECT_EQ(ReadArticleHeaders(site / "news/article").Values("Newsgroups"),
            (std::vector<std::string_view>{"a", "b"}));
  CapturedScreen console;
  EXPECT_FALSE(ReadArticleHeaders(site / "news/nothere").read);
  EXPECT_NE(console.Text().find("Error: "), std::string::npos);
}

// The result names each group of the line once, in order, with what became
// of it; the step sees each group as it is decided, its copy in place and
// the group raised already. Filing itself shows nothing of it.
TEST(FileArticle, TheResultNamesEachGroupAndItsOutcome) {
  struct Expected {
    std::string name;
    GroupOutcome outcome;
    uint32_t number;
  };
  struct Case {
    const char* newsgroups;  // nullptr: no Newsgroups line
    FilingRefusal refused;
    std::vector<Expected> groups;
  } cases[] = {
      {"misc.test,nope,mod.group,full,misc.test", FilingRefusal::kNone,
       {{"misc.test", GroupOutcome::kStored, 4},
        {"nope", GroupOutcome::kUnknown, 0},
        {"mod.group", GroupOutcome::kModerated, 0},
        {"full", GroupOutcome::kFull, 0},
        // Named twice: one copy, which both names share.
        {"misc.test", GroupOutcome::kStored, 4}}},
      // Exactly as written: the letter case and a blank after the comma
      // count.
      {"Misc.Test, misc.test", FilingRefusal::kNone,
       {{"Misc.Test", GroupOutcome::kUnknown, 0}, {" misc.test", GroupOutcome::kUnknown, 0}}},
      {"", FilingRefusal::kNoNewsgroups, {}},
      {nullptr, FilingRefusal::kNoNewsgroups, {}},
      {"misc.test\nNewsgroups: misc.test", FilingRefusal::kTwoNewsgroupsLines, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newsgroups ? c.newsgroups : "(none)");
    Site site;
    site.WriteFile("lib/news/active", "misc.test;local;7;0;3\nmod.group;mod;7;0;0\nfull;w;1;1;4294967295\n");
    for (const char* dir : {"news/misc/test", "news/mod/group", "news/full"}) site.MakeDir(dir);
    std::string article = c.newsgroups ? std::string("Newsgroups: ") + c.newsgroups + "\n" : "";
    site.WriteFile("article", article + "Subject: x\n\nBody\n");
    ASSERT_TRUE(ReadHeaderSettings());
    ASSERT_TRUE(ReadActive());
    CapturedScreen console;
    std::vector<std::string> steps;
    FilingResult result = FileArticle(site / "article", FilingOptions{}, [&](const GroupFiling& g) {
      steps.push_back(g.name);
      if (g.outcome == GroupOutcome::kStored) {
        EXPECT_EQ(site.ReadFile(g.path.substr(site.root().size() + 1)), article + "Subject: x\n\nBody\n");
        EXPECT_EQ(g.group->High, g.number);
      }
    });
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(result.refused, c.refused);
    ASSERT_EQ(result.groups.size(), c.groups.size());
    for (size_t i = 0; i < c.groups.size(); ++i) {
      const GroupFiling& g = result.groups[i];
      EXPECT_EQ(steps[i], c.groups[i].name);
      EXPECT_EQ(g.name, c.groups[i].name);
      EXPECT_EQ(g.outcome, c.groups[i].outcome) << i;
      EXPECT_EQ(g.number, c.groups[i].number) << i;
      EXPECT_EQ(g.group == nullptr, g.outcome == GroupOutcome::kUnknown) << i;
    }
    EXPECT_EQ(result.LastStored() != nullptr, ActiveChanged);
    EXPECT_TRUE(result.Incomplete());  // each case refuses or passes over a group
  }
}

// A missing article file is refused before anything else, and a signature
// file given ends every copy.
TEST(FileArticle, NoArticleAndTheSignatureEnding) {
  Site site;
  site.WriteFile("lib/news/active", "misc.test;local;7;0;3\n");
  site.MakeDir("news/misc/test");
  ASSERT_TRUE(ReadActive());
  auto ignore = [](const GroupFiling&) {};
  EXPECT_EQ(FileArticle(site / "nothere", FilingOptions{}, ignore).refused, FilingRefusal::kNoArticle);
  site.WriteFile("article", "Newsgroups: misc.test\n\nBody\n");
  site.WriteFile("sig/joe", "Joe\n");
  FilingOptions options;
  options.signature_path = site / "sig/joe";
  FilingResult result = FileArticle(site / "article", options, ignore);
  ASSERT_NE(result.LastStored(), nullptr);
  EXPECT_EQ(site.ReadFile("news/misc/test/4"), "Newsgroups: misc.test\n\nBody\n---\nJoe\n");
  EXPECT_FALSE(result.Incomplete());
}

// An article from a neighbour: every copy names all the copies in its Xref
// line (the article's own Xref line is left out), a number the folder holds
// already is passed over before the line is written, an approved article
// goes into a moderated group, and a copy that cannot be written leaves
// its group out while the others are filed (and is not named in the Xref
// line).
TEST(FileArticle, CopiesFromANeighbourNameEachOther) {
  Site site;
  site.WriteFile("lib/news/active",
                 "misc.test;local;7;0;3\ncomp.x;world;7;0;9\nmod.group;mod;7;0;0\nno.folder;world;7;0;0\n");
  for (const char* dir : {"news/misc/test", "news/comp/x", "news/mod/group"}) site.MakeDir(dir);
  site.WriteFile("news/comp/x/10", "");
  site.WriteFile("news/comp/x/12", "");
  site.WriteFile("article",
                 "Path: ferret!joe\nXref: ferret misc.test:77\n comp.x:78\nNewsgroups: "
                 "misc.test,no.folder,comp.x,mod.group\nApproved: mod@ferret\n\nBody\nXref: in the body stays\n");
  ASSERT_TRUE(ReadActive());
  CapturedScreen console;
  FilingOptions options;
  options.xref_site = "marmot";
  options.moderated_allowed = true;
  options.keep_going = true;
  FilingResult result = FileArticle(site / "article", options, [](const GroupFiling&) {});
  ASSERT_EQ(result.groups.size(), 4u);
  EXPECT_EQ(result.groups[1].outcome, GroupOutcome::kNotWritten);
  EXPECT_NE(console.Text().find("Error: "), std::string::npos);
  const std::string expected =
      "Path: ferret!joe\nNewsgroups: misc.test,no.folder,comp.x,mod.group\nApproved: mod@ferret\n"
      "Xref: marmot misc.test:4 comp.x:13 mod.group:1\n\nBody\nXref: in the body stays\n";
  for (const char* copy : {"news/misc/test/4", "news/comp/x/13", "news/mod/group/1"}) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(site.ReadFile(copy), expected);
  }
  EXPECT_EQ(result.groups[2].number, 13u);
  EXPECT_EQ(result.groups[3].outcome, GroupOutcome::kStored);
  EXPECT_EQ(FindGroup("no.folder")->High, 0u);
}

// An article in memory is filed as the same article in a file: its lines,
// however they end, stored ending in LF.
TEST(FileArticleText, FilesAsTheFileWould) {
  Site site;
  site.WriteFile("lib/news/active", "misc.test;local;7;0;3\n");
  site.MakeDir("news/misc/test");
  ASSERT_TRUE(ReadActive());
  const std::string text = "Newsgroups: misc.test\r\nSubject: x\r\n\r\nBody\rEnd\n\x1a";
  site.WriteFile("article", text);
  auto ignore = [](const GroupFiling&) {};
  ASSERT_NE(FileArticle(site / "article", FilingOptions{}, ignore).LastStored(), nullptr);
  ASSERT_NE(FileArticleText(text, FilingOptions{}, ignore).LastStored(), nullptr);
  EXPECT_EQ(site.ReadFile("news/misc/test/4"), "Newsgroups: misc.test\nSubject: x\n\nBody\nEnd\n");
  EXPECT_EQ(site.ReadFile("news/misc/test/5"), site.ReadFile("news/misc/test/4"));
  EXPECT_EQ(FileArticleText("Subject: x\n\nBody\n", FilingOptions{}, ignore).refused, FilingRefusal::kNoNewsgroups);
}

}  // namespace

}  // namespace news
