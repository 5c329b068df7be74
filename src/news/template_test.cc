/*
 * Drives ExpandTemplate with values from its three sources: configuration fields, header lines
 * stored through MatchHeaderLine, and the globals CurrentGroup and CurrentArticle. The first test
 * loads the header settings, fills all three and compares expansions, then replaces single values
 * to reach the special cases. The globals outlive a test, so it puts them back to their start
 * values, which the second test expects.
 */
#include "news/template.h"

#include "news/header_table.h"
#include "support/config_values.h"
#include "support/news_site.h"

namespace news {

using common::Config;

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

TEST(ExpandTemplate, Codes) {
  Site site;
  CapturedScreen console;
  site.WriteFile("lib/news/headers",
                 "From:\nReply-To:\nSubject:\nNewsgroups:\nMessage-ID:\nDistribution:\nPath:\n");
  ASSERT_TRUE(ReadHeaderSettings());
  // LOGNAME and USER are not set here: the "marmot" and "joe" expected from %H and %L are already
  // in the configuration.
  SetConfig(&Config::HANDLE, "Joe Sample");
  SetConfig(&Config::SYSNAME, "marmot.example.org");
  SetConfig(&Config::ORGANIZATION, "Sample Site");
  SetConfig(&Config::NEWS, "/n");
  SetConfig(&Config::LIBDIR, "/l");
  CurrentGroup = "comp.sys.ibm";
  // Above 65535, so a number cut to 16 bits would show up as 4464.
  CurrentArticle = 70000;
  for (const char* line : {"From: joe@marmot", "Subject: Re: 50%s off", "Newsgroups: comp.sys.ibm,misc.test",
                           "Message-ID: <1@m>", "Distribution: world", "Path: ferret!joe"})
    MatchHeaderLine(line, false, false);
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"", ""},
      {"%H!%L", "marmot!joe"},
      {"%L@%H (%N)", "joe@marmot (Joe Sample)"},
      {"Article %a in %C:", "Article 70000 in comp.sys.ibm:"},
      {"%c %d %A", "comp/sys/ibm /n/comp/sys/ibm /n/comp/sys/ibm/70000"},
      {"%x %Z %o", "/l/news marmot.example.org Sample Site"},
      {"%s|%S", "Re: 50%s off|50%s off"},  // values are not scanned again
      {"%n %i %D %T", "comp.sys.ibm,misc.test <1@m> world ferret!joe"},
      {"In article %i, %f writes:", "In article <1@m>, joe@marmot writes:"},
      {"100%%", "100%"},
      {"%%%%H", "%%H"},
      // A "%" with a character that is no code vanishes with it; a "%" at
      // the end is dropped.
      {"a%qb%1c% d%", "abcd"},
      {"%%%", "%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTemplate(c.text), c.result) << c.text;

  // Reply-To had no value so far, which made %f fall back to From; from here it wins for both
  // codes.
  MatchHeaderLine("Reply-To: joe@home", false, false);
  EXPECT_EQ(ExpandTemplate("%f %t"), "joe@home joe@home");
  MatchHeaderLine("Subject: RE: x", false, false);
  EXPECT_EQ(ExpandTemplate("%S"), "x");
  // Only the four characters "Re: " are removed, so without the blank the subject stays whole.
  MatchHeaderLine("Subject: Re:x", false, false);
  EXPECT_EQ(ExpandTemplate("%S"), "Re:x");
  SetConfig(&Config::NEWS, "/srv/news.d");  // only the group's dots become folders
  EXPECT_EQ(ExpandTemplate("%d %A"), "/srv/news.d/comp/sys/ibm /srv/news.d/comp/sys/ibm/70000");
  EXPECT_EQ(ExpandTemplate(std::string(200, 'a') + "%n%n"), (std::string(200, 'a') +
                                                              "comp.sys.ibm,misc.testcomp.sys.ibm,misc.test").substr(0, 255));
  CurrentGroup.clear();
  CurrentArticle = 0;
}

// Before a reader sets them, the current group is empty and the number 0.
TEST(ExpandTemplate, CurrentArticleStartsEmpty) {
  Site site;
  SetConfig(&Config::NEWS, "/n");
  // With an empty group, %d is the NEWS folder and a separator with nothing after it.
  EXPECT_EQ(ExpandTemplate("[%C][%a][%c][%d]"), "[][0][][/n/]");
}

}  // namespace

}  // namespace news
