/*
 * Checks the rewriting of an article on lists of lines, without files. Article builds a fixed
 * header block around a subject and a body, and the tests change or insert lines by position in
 * it, so adding or moving a header there shifts the positions they use. Expected results are whole
 * articles where possible, which also catches changes to lines that should have stayed alone.
 */
#include "artsend/outgoing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace artsend {

namespace {

// Positions used below: From is 1, Followup-To is 5, the empty line is 7 and the body starts at 8.
std::vector<std::string> Article(const std::string& subject, const std::vector<std::string>& body) {
  std::vector<std::string> lines = {"Path: marmot!joe",     "From: joe@marmot (Joe)", "Newsgroups: misc.test",
                                    "Subject: " + subject,  "Message-ID: <0041@x>",    "Followup-To: misc.test",
                                    "Distribution: local",  ""};
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

const std::vector<std::string> kMime = {"MIME-Version: 1.0", "Content-Type: text/plain; charset=UTF-8",
                                        "Content-Transfer-Encoding: 8bit"};

TEST(Outgoing, AnAsciiArticleIsFiledAsWritten) {
  std::vector<std::string> article = Article("Hello", {"body", "~ plain"});
  EXPECT_EQ(OutgoingLines(article, "", ""), article);
}

TEST(Outgoing, ReferencesComeBeforeFollowupTo) {
  std::vector<std::string> out = OutgoingLines(Article("Re: x", {"b"}), "<1@a> <2@b>", "");
  std::vector<std::string> expected = Article("Re: x", {"b"});
  // Position 5 is the Followup-To line, so the new line lands directly in front of it.
  expected.insert(expected.begin() + 5, "References: <1@a> <2@b>");
  EXPECT_EQ(out, expected);
  // One the poster wrote in the editor stays the only one.
  std::vector<std::string> own = Article("Re: x", {"b"});
  own.insert(own.begin() + 1, "References: <mine@x>");
  EXPECT_EQ(OutgoingLines(own, "<1@a>", ""), own);
}

TEST(Outgoing, TextBeyondAsciiIsDeclaredAndEncoded) {
  // The literal is split before the "e" because a hex escape takes in all hex digits that follow;
  // "\x9fe" would be read as one number.
  std::string body = "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln \xe2\x86\x92 \xe2\x9c\x93";
  std::vector<std::string> article = Article("Caf\xc3\xa9 \xc3\xbc" "ber", {body});
  article[1] = "From: joe@marmot (J\xc3\xb6" "e)";
  std::vector<std::string> out = OutgoingLines(article, "", "");
  // In the Q encoding a space becomes "_" and each byte beyond ASCII "=" with two hex digits, so
  // the two bytes of one letter give "=C3=A9".
  std::vector<std::string> expected = Article("=?UTF-8?Q?Caf=C3=A9_=C3=BCber?=", {body});
  expected[1] = "From: joe@marmot (=?UTF-8?Q?J=C3=B6e?=)";
  // Position 7 is the empty line, so the three lines end the header block.
  expected.insert(expected.begin() + 7, kMime.begin(), kMime.end());
  EXPECT_EQ(out, expected);
}

TEST(Outgoing, MimeLinesOnlyForUtf8BodiesWithoutTheirOwn) {
  // In the Latin-1 case the byte E9 would open a three-byte UTF-8 sequence, but the text ends
  // there, so it is not valid UTF-8.
  struct Case {
    const char* name;
    std::vector<std::string> body;
    std::string signature;
    bool mime;
  } cases[] = {
      {"an ASCII body", {"plain"}, "", false},
      {"a signature beyond ASCII", {"plain"}, "J\xc3\xb6" "e\n", true},
      {"Latin-1 is not called UTF-8", {"Caf\xe9"}, "", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = OutgoingLines(Article("s", c.body), "", c.signature);
    EXPECT_EQ(out.size(), Article("s", c.body).size() + (c.mime ? 3 : 0)) << c.name;
  }
  std::vector<std::string> own = Article("s", {"\xc3\xa9"});
  // One MIME-Version line of the poster's own holds back all three, although the body goes beyond
  // ASCII.
  own.insert(own.begin() + 1, "MIME-Version: 1.0");
  EXPECT_EQ(OutgoingLines(own, "", ""), own);
}

TEST(Outgoing, FollowUpReferences) {
  EXPECT_EQ(FollowUpReferences("", "<1@a>"), "<1@a>");
  EXPECT_EQ(FollowUpReferences("<1@a>  <2@b>\t<3@c>", " <4@d> "), "<1@a> <2@b> <3@c> <4@d>");
  // Past 998 characters the oldest after the first go.
  std::string long_refs;
  // Ten identifiers take 26 characters with their space and thirty take 27, 1070 in all. With
  // "<last@x>" and "References: " that makes 1090, so numbers 1 to 4 have to go, which leaves 986.
  for (int i = 0; i < 40; ++i) long_refs += "<" + std::string(20, 'a' + static_cast<char>(i % 26)) + std::to_string(i) + "@x> ";
  std::string refs = FollowUpReferences(long_refs, "<last@x>");
  EXPECT_LE(std::string("References: ").size() + refs.size(), 998u);
  EXPECT_EQ(refs.rfind("<" + std::string(20, 'a') + "0@x> ", 0), 0u) << refs;
  EXPECT_EQ(refs.substr(refs.size() - 8), "<last@x>");
  // Number 39 is spelled with "n", since 39 % 26 is 13.
  EXPECT_NE(refs.find(std::string(20, 'n') + "39@x>"), std::string::npos) << "the newest stay";
  EXPECT_EQ(refs.find(std::string(20, 'b') + "1@x>"), std::string::npos) << "the oldest after the first go";
}

}  // namespace

}  // namespace artsend
