/*
 * Pins down which headers an incoming article may have and how its Path is rewritten. CheckArticle
 * fills an IncomingArticle from the raw text; WithSiteInPath then takes that same text with the
 * filled struct, so every rewrite here follows a successful check. The first test compares fields
 * and rewritten text of accepted articles, the second runs a table of refused ones and then values
 * exactly at the limits.
 */
#include "rnews/incoming_article.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rnews::CheckArticle;
using rnews::IncomingArticle;
using rnews::PathNames;
using rnews::WithSiteInPath;

TEST(IncomingArticle, FindsWhatFilingAndQueueingNeed) {
  // The folded Newsgroups must join without a blank, and the "Path:" after the empty line must not
  // count as a second Path header.
  std::string text =
      "Path: ferret!gnu!not-for-mail\nFrom: ann@gnu\nNewsgroups: comp.sys.ibm,\n misc.test\n"
      "Message-ID:  <1@gnu.example.org>\nApproved: mod@gnu\n\nbody\nPath: in the body\n";
  IncomingArticle a;
  std::string reason;
  ASSERT_TRUE(CheckArticle(text, &a, &reason)) << reason;
  EXPECT_EQ(a.message_id, "<1@gnu.example.org>");
  EXPECT_EQ(a.newsgroups, "comp.sys.ibm,misc.test");
  EXPECT_EQ(a.path, "ferret!gnu!not-for-mail");
  EXPECT_TRUE(a.approved);
  // "Path: " is six bytes, so substr(6) starts at "ferret"; comparing the whole text shows that
  // the fold and the body stay untouched.
  EXPECT_EQ(WithSiteInPath(text, a, "marmots"), "Path: marmots!" + text.substr(6));
  EXPECT_EQ(PathNames(a.path), (std::vector<std::string_view>{"ferret", "gnu", "not-for-mail"}));
  EXPECT_EQ(PathNames(" a!!b ! "), (std::vector<std::string_view>{"a", "b"}));

  // Without a Path (or with an empty one) the site's name and not-for-mail.
  std::string bare = "Newsgroups: a\r\nMessage-ID: <2@x>\r\n\r\n";
  // The struct still has approved set from the first article, so this check must clear it.
  ASSERT_TRUE(CheckArticle(bare, &a, &reason)) << reason;
  EXPECT_FALSE(a.approved);
  EXPECT_EQ(WithSiteInPath(bare, a, "marmots"), "Path: marmots!not-for-mail\n" + bare);
  std::string empty = "Path: \nNewsgroups: a\nMessage-ID: <2@x>\n";
  ASSERT_TRUE(CheckArticle(empty, &a, &reason)) << reason;
  EXPECT_EQ(WithSiteInPath(empty, a, "marmots"), "Path: marmots!not-for-mail\nNewsgroups: a\nMessage-ID: <2@x>\n");
}

TEST(IncomingArticle, RefusesWhatCannotBeFiledOrTold) {
  const std::string ok = "Newsgroups: a\nMessage-ID: <1@x>\n";
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "no header"},
      {"\nbody\n", "no header"},
      {"Newsgroups: a\n\n", "no Message-ID line"},
      {"Message-ID: <1@x>\n\n", "no Newsgroups line"},
      {"Message-ID: <1@x>\nNewsgroups: \n\n", "an empty Newsgroups line"},
      {"Newsgroups: a\nMessage-ID: 1@x\n", "not of the form <...>"},
      {"Newsgroups: a\nMessage-ID: <1 @x>\n", "not of the form <...>"},
      {"Newsgroups: a\nMessage-ID: <" + std::string(249, 'i') + ">\n", "longer than 250 bytes"},
      {ok + "Message-ID: <2@x>\n", "two Message-ID lines"},
      {ok + "newsgroups: b\n", "two newsgroups lines"},
      {ok + "Path: a\nPath: b\n", "two Path lines"},
      {ok + "Subject: " + std::string(990, 's') + "\n", "header line 3 is longer than 998 bytes"},
      {ok + "X-Folded: a\n " + std::string(998, 's') + "\n", "header line 4 is longer than 998 bytes"},
      {ok + std::string("Subject: a\0b\n", 13), "header line 3 holds a NUL byte"},
      {ok + "not a header\n", "header line 3 is no header line"},
      {ok + "Bad Name: x\n", "header line 3 is no header line"},
      {" folded: first\n" + ok, "starts with a folded line"},
      {std::string("\x7f\x45LF\x02\x01\x01\0\0\0", 10), "header line 1"},
  };
  for (const Case& c : cases) {
    IncomingArticle a;
    std::string reason;
    EXPECT_FALSE(CheckArticle(c.text, &a, &reason)) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
  }
  // The limits themselves are taken: a Message-ID of 250 bytes, a line of
  // 998 (the line end not counted), a NUL byte in the body.
  IncomingArticle a;
  std::string reason;
  EXPECT_TRUE(CheckArticle("Newsgroups: a\nMessage-ID: <" + std::string(248, 'i') + ">\n", &a, &reason)) << reason;
  EXPECT_TRUE(CheckArticle(ok + "Subject: " + std::string(989, 's') + "\r\n", &a, &reason)) << reason;
  EXPECT_TRUE(CheckArticle(ok + std::string("\nbody \0 byte\n", 13), &a, &reason)) << reason;
}

}  // namespace
