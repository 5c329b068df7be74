/*
 * Checks the header table from the parsing of the headers file to the values and coloured lines
 * that article headers produce. Most tests write a headers file into a Site, load it with
 * ReadHeaderSettings, pass lines to the matcher and then compare the recorded values and the
 * captured screen text. The table and colours are globals that outlive a test, so a test that
 * depends on them loads or sets them itself first.
 */
#include "news/header_table.h"

#include "support/news_site.h"

namespace news {

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

// The parts of a HeaderEntry that come from the headers file, without Value and Next, so that a
// whole table can be compared with a literal list.
struct Listed {
  std::string name;
  bool shown, highlighted;
  bool operator==(const Listed&) const = default;
};

// Follows the Next pointers from HeaderList, so comparing its result checks the linking and the
// order as well as the entries.
std::vector<Listed> Entries() {
  std::vector<Listed> out;
  for (HeaderEntry* e = HeaderList; e; e = e->Next) out.push_back({e->Name, e->Shown, e->Highlighted});
  return out;
}

// Lets a failed comparison print entries readably, as in {From:,0,0}. It must stay in the
// namespace of Listed, where GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Listed& l) {
  return os << "{" << l.name << "," << l.shown << "," << l.highlighted << "}";
}

// Attributes are taken in any letter case, but CASESENSE is not: the lower-case "casesense"
// becomes a listed name and the flag stays false. An unknown attribute, or two joined by ";",
// leaves the entry shown and not highlighted.
TEST(HeaderSettings, LinesOfTheHeadersFile) {
  Site site;
  CapturedScreen console;
  site.WriteFile("lib/news/headers",
                 "# comment\r\n"
                 "\r\n"
                 "From:;ignore\r\n"
                 "Subject:;HILIGHT\r\n"
                 "Date:;HILIGHT;IGNORE\r\n"
                 "Path:;whatever\r\n"
                 "casesense\r\n"
                 "Organization:\r\n");
  ASSERT_TRUE(ReadHeaderSettings());
  EXPECT_FALSE(CaseSense);
  // No "COL;" line is given, so these are the defaults, cyan and light cyan.
  EXPECT_EQ(LowColour, 3);
  EXPECT_EQ(HiColour, 11);
  EXPECT_EQ(Entries(), (std::vector<Listed>{{"From:", false, false},
                                            {"Subject:", true, true},
                                            {"Date:", true, false},
                                            {"Path:", true, false},
                                            {"casesense", true, false},
                                            {"Organization:", true, false}}));
  EXPECT_EQ(console.Text(), "");
}

// The colour rows show how a value is split and converted. 300 wraps to one byte, 300 - 256 = 44,
// and "$0F" is read as hexadecimal 15. "COL;14" has no second ";", so 14 counts as the high colour
// and the missing low one is reported. In "COL;14;4;2" the high colour is the text "4;2", which is
// no number. Rows with ok false have their flag and colours ignored.
TEST(HeaderSettings, CaseSenseAndColours) {
  struct Case {
    const char* content;
    bool ok;
    bool case_sense;
    int low, high;
    const char* message;
  } cases[] = {
      {"CASESENSE\nSubject:\n", true, true, 3, 11, ""},
      {"CASESENSE \nSubject:\n", true, false, 3, 11, ""},  // a header named "CASESENSE "
      {"col;14;4\n", true, false, 14, 4, ""},
      {"COL;300;4\n", true, false, 44, 4, ""},
      {"COL;$0F;1\n", true, false, 15, 1, ""},
      {"COL;14\n", false, false, 0, 0, "Bad format of lowcolour variable in \"headers\" file"},
      {"COL;x;4\n", false, false, 0, 0, "Bad format of lowcolour variable in \"headers\" file"},
      {"COL;;4\n", false, false, 0, 0, "Bad format of lowcolour variable in \"headers\" file"},
      {"COL;14;y\n", false, false, 0, 0, "Bad format of hicolour variable in \"headers\" file"},
      {"COL;14;\n", false, false, 0, 0, "Bad format of hicolour variable in \"headers\" file"},
      {"COL;14;4;2\n", false, false, 0, 0, "Bad format of hicolour variable in \"headers\" file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Site site;
    CapturedScreen console;
    site.WriteFile("lib/news/headers", c.content);
    EXPECT_EQ(ReadHeaderSettings(), c.ok);
    if (c.ok) {
      EXPECT_EQ(CaseSense, c.case_sense);
      EXPECT_EQ(LowColour, c.low);
      EXPECT_EQ(HiColour, c.high);
      EXPECT_EQ(console.Text(), "");
    } else {
      EXPECT_EQ(console.Text(), std::string("Error: ") + c.message + "\n");
    }
  }
}

TEST(HeaderSettings, MissingFileIsReported) {
  Site site;
  CapturedScreen console;
  // A Site brings a headers file of its own, which has to go before the open can fail.
  std::filesystem::remove(site / "lib/news/headers");
  EXPECT_FALSE(ReadHeaderSettings());
  // The path is written with backslashes, as the file wrappers were given it.
  EXPECT_EQ(console.Text(), "Error: File Not Found: Opening " + site.root() + "/lib/news/headers\n");
}

TEST(HeaderSettingsDeathTest, BadColourEndsTheProgramWithCodeOne) {
  // In this style the child process runs the test again from its start, so the Site and its file
  // are set up there too before LoadHeaderSettings is reached.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Site site;
  site.WriteFile("lib/news/headers", "COL;14\n");
  // Only the exit code is checked; the empty pattern accepts whatever the child writes to stderr.
  EXPECT_EXIT(
      {
        CapturedScreen console;
        LoadHeaderSettings();
      },
      ::testing::ExitedWithCode(1), "");
}

// matched counts the lines that some entry took, even when the value asked for stays empty. With
// "Subj" listed before "Subject:", the line "Subject: x" counts as 1, but its value goes to "Subj"
// and "subject" gives "".
TEST(MatchHeaderLine, RecordsValues) {
  struct Case {
    const char* headers;
    std::vector<const char*> lines;
    const char* asked;
    const char* value;
    int matched;
  } cases[] = {
      {"Subject:\n", {"SUBJECT:  Hello  "}, "subject", "Hello", 1},
      {"CASESENSE\nSubject:\n", {"SUBJECT:  Hello  "}, "subject", "", 0},
      {"CASESENSE\nSubject:\n", {"Subject: Hi"}, "SUBJECT:", "Hi", 1},
      {"Subject:\n", {"Subject: first", "Subject: last"}, "Subject", "last", 2},
      {"Subject:\n", {"Keywords: x"}, "keywords", "", 0},
      {"Subject:\nKeywords:\n", {"Keywords: a, b"}, "Keywords:", "a, b", 1},
      // A listed name without its colon also takes "Subjects...", and the
      // value is after the line's first colon, or the whole line trimmed.
      {"Subject\n", {"Subjects: many"}, "subject", "", 1},
      {"Subject:\nSubject\n", {"Subjects: many"}, "subject", "", 1},
      {"Subj\nSubject:\n", {"Subject: x"}, "subject", "", 1},  // the first listed entry wins
      {"From:\n", {"From:\tjoe@marmot\t"}, "from", "joe@marmot", 1},
      {"From:\n", {"From:"}, "from", "", 1},
      // The value is everything after the first colon.
      {"Date:\n", {"Date: Thu, 20 Sep 90 14:05:09 EST"}, "date", "Thu, 20 Sep 90 14:05:09 EST", 1},
      // An entry with an empty name matches every line.
      {";IGNORE\nSubject:\n", {"Subject: x", "body text", ""}, "subject", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.headers) + " / " + c.lines[0]);
    Site site;
    CapturedScreen console;
    site.WriteFile("lib/news/headers", c.headers);
    ASSERT_TRUE(ReadHeaderSettings());
    ClearHeaderValues();
    int matched = 0;
    for (const char* line : c.lines) matched += MatchHeaderLine(line, false, false);
    EXPECT_EQ(matched, c.matched);
    EXPECT_EQ(HeaderValue(c.asked), c.value);
    EXPECT_EQ(console.Text(), "");  // a silent scan shows nothing
  }
}

// HeaderValue adds a colon to the name asked for and so cannot reach this entry; the test reads
// the value from HeaderList directly.
TEST(MatchHeaderLine, NameWithoutColonRecordsUnderItsOwnName) {
  Site site;
  CapturedScreen console;
  site.WriteFile("lib/news/headers", "Subject\n");
  ASSERT_TRUE(ReadHeaderSettings());
  EXPECT_TRUE(MatchHeaderLine("Subjects: many", false, false));
  EXPECT_EQ(HeaderList->Value, "many");
  EXPECT_TRUE(MatchHeaderLine("Subject line without colon  ", false, false));
  EXPECT_EQ(HeaderList->Value, "Subject line without colon");
  ClearHeaderValues();
  EXPECT_EQ(HeaderList->Value, "");
}

// Encoded words are recorded and shown decoded: a follow-up's subject and
// the pager see the text, not its transport form.
TEST(MatchHeaderLine, DecodesEncodedWords) {
  Site site;
  site.WriteFile("lib/news/headers", "Subject:\nFrom:\n");
  CapturedScreen console;
  ASSERT_TRUE(ReadHeaderSettings());
  EXPECT_TRUE(MatchHeaderLine("Subject: Re: =?UTF-8?Q?Caf=C3=A9_=C3=BCber?=", true, false));
  EXPECT_TRUE(MatchHeaderLine("From: joe@marmot (=?ISO-8859-1?Q?J=F6e?=)", false, false));
  // The literal is split before "ber" because a \x escape takes every hexadecimal digit that
  // follows, and "b" and "e" are such digits.
  EXPECT_EQ(HeaderValue("subject"), "Re: Caf\xc3\xa9 \xc3\xbc" "ber");
  EXPECT_EQ(HeaderValue("from"), "joe@marmot (J\xc3\xb6" "e)");
  // Only the Subject line appears: the From line was matched with interactive false, which records
  // without showing.
  EXPECT_EQ(console.Text(), "Subject: Re: Caf\xc3\xa9 \xc3\xbc" "ber\n");
}

TEST(MatchHeaderLine, ShowsListedLinesInTheirColours) {
  Site site;
  site.WriteFile("lib/news/headers", "COL;2;13\nFrom:;IGNORE\nSubject:;HILIGHT\nDate:\n");
  {
    CapturedScreen console;
    ASSERT_TRUE(ReadHeaderSettings());
  }
  // Made with true, the screen text keeps the colour sequences that the plain captures in the
  // other tests do not contain.
  CapturedScreen console(true);
  EXPECT_TRUE(MatchHeaderLine("From: joe", true, false));  // hidden
  EXPECT_TRUE(MatchHeaderLine("Subject:  Hi", true, false));
  EXPECT_TRUE(MatchHeaderLine("Date: today", true, false));
  EXPECT_TRUE(MatchHeaderLine("From: joe", true, true));  // verbose shows it
  std::string text = console.Text();
  // White name (ANSI 97), then the value untrimmed in the high colour
  // (13: ANSI 95) or the low one (2: ANSI 32).
  EXPECT_EQ(text,
            "\x1b[0;97;40mSubject:\x1b[0;95;40m  Hi\r\n"
            "\x1b[0;97;40mDate:\x1b[0;32;40m today\r\n"
            "\x1b[0;97;40mFrom:\x1b[0;32;40m joe\r\n");
  EXPECT_EQ(HeaderValue("from"), "joe");
}

// The values of an article's header block, recorded without a line shown;
// body lines that look like headers are text. A file that cannot be opened
// leaves no value of the article before.
TEST(RecordArticleHeaders, RecordsTheHeaderBlockOnly) {
  Site site;
  CapturedScreen console;
  // The Site's own headers file is used here, so it must list the four headers asked for below.
  ASSERT_TRUE(ReadHeaderSettings());
  site.WriteFile("news/article",
                 "From: joe@marmot (Joe Sample)\r\nNewsgroups: comp.sys.ibm\r\nSubject:\tHello\r\n"
                 "Message-ID: <0001@marmot.example.org>\r\n\r\nNewsgroups: misc.test\r\nSubject: Not this\r\n");
  EXPECT_TRUE(RecordArticleHeaders(site / "news/article"));
  EXPECT_EQ(HeaderValue("newsgroups"), "comp.sys.ibm");
  // The tab after the colon becomes eight blanks, which the trimming then removes.
  EXPECT_EQ(HeaderValue("subject"), "Hello");
  EXPECT_EQ(HeaderValue("message-id"), "<0001@marmot.example.org>");
  EXPECT_EQ(console.Text(), "");

  EXPECT_FALSE(RecordArticleHeaders(site / "news/nothere"));
  EXPECT_EQ(console.Text(), "Error: File Not Found: Opening " + site.root() + "/news/nothere\n");
  // The first scan recorded "Hello"; it is gone because the values are emptied before the file is
  // opened.
  EXPECT_EQ(HeaderValue("subject"), "");
  EXPECT_EQ(HeaderValue("from"), "");
}

TEST(ExpandTabs, EightBlanksEachAndCutAt255) {
  int tabs = 0;
  EXPECT_EQ(ExpandTabs("a\tb\t", &tabs), "a        b        ");
  EXPECT_EQ(tabs, 2);
  // ExpandTabs adds to the count, so it is reset between the two calls.
  tabs = 0;
  std::string many(40, '\t');
  std::string out = ExpandTabs(many, &tabs);
  EXPECT_EQ(out, std::string(255, ' '));
  EXPECT_EQ(tabs, 32);  // the tabs pushed past 255 characters were cut away, not replaced
}

TEST(ShowHeaderLine, LineWithoutColonIsAllValue) {
  Site site;
  CapturedScreen console(true);
  // No headers file is loaded in this test, so the colour is set by hand instead of being left
  // over from another test.
  LowColour = 3;
  ShowHeaderLine("no colon here", false);
  std::string text = console.Text();
  // Nothing visible in white; the whole line in the low colour (3: ANSI 36).
  EXPECT_EQ(text.substr(text.find("no colon") - 10), "\x1b[0;36;40mno colon here\r\n") << text;
  // A colour sequence is 10 characters long, so the low colour starting 10 after the white one
  // proves that nothing was written between them.
  EXPECT_EQ(text.find("\x1b[0;97;40m") + 10, text.find("\x1b[0;36;40m")) << text;
}

}  // namespace

}  // namespace news
