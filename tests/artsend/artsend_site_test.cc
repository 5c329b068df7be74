// Posting on the bundled sample site through the artsend_file driver:
// filing a prepared article, two postings at the same time, and a real news
// server (INN's innd, started on a loopback port with a private
// configuration in a scratch folder) taking every stored article by IHAVE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "support/innd.h"
#include "support/test_support.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

// The sample site with its news tree made by grpdirs.
class SampleSite : public TempDir {
 public:
  SampleSite() {
    testsupport::MakeSampleSite(site());
    RunResult run = Run("grpdirs", {});
    EXPECT_EQ(run.exit_code, 0) << run.output;
  }
  std::string site() const { return path() + "/site"; }
  std::string At(const std::string& name) const { return site() + "/" + name; }
  std::string Read(const std::string& name) const { return ReadFile("site/" + name); }

  RunResult Run(const std::string& program, const std::vector<std::string>& args) const {
    RunOptions options;
    options.args = args;
    options.env = {"DRELLO=" + site()};
    options.cwd = site();
    return testsupport::RunProgram(testsupport::ProgramPath(program), options);
  }
  RunResult File(const std::vector<std::string>& args) const { return Run("artsend_file", args); }
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of a header line of an article ("" when it has none).
std::string Header(const std::string& article, const std::string& name) {
  for (std::string line : SplitLines(article)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

const char kPrepared[] =
    "Path: marmots!joe\n"
    "From: joe@marmots (Joe Sample)\n"
    "Newsgroups: comp.sys.ibm,misc.test\n"
    "Subject: Filing on the sample site\n"
    "Keywords: \n"
    "Message-ID: <9001@marmots.example.org>\n"
    "Date: Wed, 16 Dec 2026 12:00:00 +0000\n"
    "\n"
    "First line.\n"
    ".A line that begins with a dot.\n";

// What is stored: the empty Keywords line stays (the sample site's header
// table does not list Keywords) and, written with the external editor and
// AUTOSIG on, joe's signature is appended.
const char kStored[] =
    "Path: marmots!joe\n"
    "From: joe@marmots (Joe Sample)\n"
    "Newsgroups: comp.sys.ibm,misc.test\n"
    "Subject: Filing on the sample site\n"
    "Keywords: \n"
    "Message-ID: <9001@marmots.example.org>\n"
    "Date: Wed, 16 Dec 2026 12:00:00 +0000\n"
    "\n"
    "First line.\n"
    ".A line that begins with a dot.\n"
    "---\n"
    "Joe Sample, marmots.example.org\n";

TEST(FilingOnTheSampleSite, StoresRaisesAndQueues) {
  SampleSite s;
  s.WriteFile("site/spool/uucp/tmp/posttemp", kPrepared);
  RunResult run = s.File({"file", s.At("spool/uucp/tmp/posttemp")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "Posted: misc.test #1\n");
  EXPECT_EQ(s.Read("news/comp/sys/ibm/18"), kStored);
  EXPECT_EQ(s.Read("news/misc/test/1"), kStored);
  EXPECT_EQ(s.Read("lib/news/active"),
            "comp.sys.ibm;world;30;1;18\ncomp.sys.mac;world;30;0;0\nmisc.test;local;7;0;1\n"
            "news.announce;mod;30;0;0\n");
  // ferret takes comp and misc, gnu comp.sys.ibm; marmots is this site.
  // Once to each neighbour, as the first copy in a group it takes.
  EXPECT_EQ(s.Read("spool/batch/ferret"), s.At("news/comp/sys/ibm/18") + "\n");
  EXPECT_EQ(s.Read("spool/batch/gnu"), s.At("news/comp/sys/ibm/18") + "\n");
  EXPECT_FALSE(s.Exists("site/spool/batch/marmots"));
}

// A group folder that is missing: the diagnostic, the program ends, the
// group is not raised, the temporary file stays, and the copy filed before
// is kept, saved and queued.
TEST(FilingOnTheSampleSite, MissingGroupFolderEndsTheRun) {
  SampleSite s;
  std::filesystem::remove_all(s.At("news/misc"));
  s.WriteFile("site/spool/uucp/tmp/posttemp", kPrepared);
  RunResult run = s.File({"file", s.At("spool/uucp/tmp/posttemp")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.output, "Error: Path Not Found: Rewriting " + s.At("news/misc/test/1") + "\n");
  EXPECT_TRUE(s.Exists("site/spool/uucp/tmp/posttemp"));
  EXPECT_TRUE(s.Exists("site/news/comp/sys/ibm/18"));
  EXPECT_EQ(SplitLines(s.Read("lib/news/active"))[0], "comp.sys.ibm;world;30;1;18");
  EXPECT_EQ(SplitLines(s.Read("lib/news/active"))[2], "misc.test;local;7;0;0");
  EXPECT_EQ(s.Read("spool/batch/ferret"), s.At("news/comp/sys/ibm/18") + "\n");
}

// Two postings at the same time, ten times over: every article gets its own
// file, number and Message-ID, and the active file keeps the highest number.
TEST(FilingOnTheSampleSite, PostingsAtTheSameTimeLoseNothing) {
  SampleSite s;
  const int rounds = 10;
  std::string driver = testsupport::ProgramPath("artsend_file");
  for (int i = 0; i < rounds; ++i) {
    RunOptions options;
    options.env = {"DRELLO=" + s.site()};
    options.cwd = s.site();
    options.args = {"-c", "\"$0\" post tmp1 misc.test One body1 & \"$0\" post tmp2 misc.test Two body2 & wait",
                    driver};
    RunResult run = testsupport::RunProgram("/bin/sh", options);
    ASSERT_EQ(run.exit_code, 0) << run.output;
  }
  std::set<std::string> ids;
  for (int n = 1; n <= 2 * rounds; ++n) {
    std::string name = "news/misc/test/" + std::to_string(n);
    ASSERT_TRUE(s.Exists("site/" + name)) << name;
    ids.insert(Header(s.Read(name), "Message-ID"));
  }
  EXPECT_FALSE(s.Exists("site/news/misc/test/" + std::to_string(2 * rounds + 1)));
  EXPECT_EQ(ids.size(), static_cast<size_t>(2 * rounds));
  EXPECT_EQ(SplitLines(s.Read("lib/news/active"))[2], "misc.test;local;7;0;" + std::to_string(2 * rounds));
  EXPECT_EQ(SplitLines(s.Read("spool/batch/ferret")).size(), static_cast<size_t>(2 * rounds));
  EXPECT_EQ(s.Read("lib/news/seq"), "00" + std::to_string(2 * rounds + 1) + "\n");
}

// Articles filed on the sample site, a cross-post among them, are taken by
// innd: "235" for every one.
TEST(FilingOnTheSampleSite, InnTakesTheStoredArticles) {
  SampleSite s;
  s.WriteFile("site/spool/uucp/tmp/posttemp", kPrepared);
  ASSERT_EQ(s.File({"file", s.At("spool/uucp/tmp/posttemp")}).exit_code, 0);
  ASSERT_EQ(s.File({"post", "tmp1", "comp.sys.ibm", "Second article", "Body.", "..two dots"}).exit_code, 0);
  ASSERT_EQ(s.File({"post", "tmp2", "misc.test,comp.sys.mac", "Third article", "Body."}).exit_code, 0);

  // Every stored copy, once per Message-ID (a cross-post's copies share one).
  std::map<std::string, std::string> articles;
  for (const std::string& name : s.Files()) {
    if (name.rfind("site/news/", 0) != 0) continue;
    std::string text = s.ReadFile(name);
    articles.emplace(Header(text, "Message-ID"), text);
  }
  ASSERT_EQ(articles.size(), 3u);

  TempDir scratch;
  testsupport::Innd innd(scratch, SYSLOG_SHIM);
  std::string failure = innd.Start({"comp.sys.ibm", "comp.sys.mac", "misc.test"});
  ASSERT_EQ(failure, "") << "INN could not be started";
  for (const auto& [id, text] : articles) {
    auto [offer, result] = innd.Ihave(id, text);
    EXPECT_EQ(offer.substr(0, 3), "335") << id << ": " << offer;
    EXPECT_EQ(result.substr(0, 3), "235") << id << ": " << result << "\n" << innd.Log();
  }
}

// A thread posted with artsend itself: a UTF-8 article, a follow-up to it
// and a follow-up to the follow-up. The stored articles carry the MIME
// lines, the encoded Subject and References in order; innd takes them and
// keeps them as they were sent.
TEST(FilingOnTheSampleSite, InnTakesAUtf8ThreadPostedWithArtsend) {
  SampleSite s;
  auto post = [&](const std::string& keys) {
    RunOptions options;
    options.env = {"DRELLO=" + s.site()};
    options.cwd = s.site();
    options.input = keys;
    RunResult run = testsupport::RunProgram(testsupport::ProgramPath("artsend"), options);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    size_t at = run.output.find("Posted: comp.sys.ibm #");
    EXPECT_NE(at, std::string::npos) << run.output;
    return at == std::string::npos ? std::string() : run.output.substr(at + 22, run.output.find('\n', at) - at - 22);
  };
  const std::string body = "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln \xe2\x86\x92 \xe2\x9c\x93 \xf0\x9f\x98\x80";
  std::string first = post("ncomp.sys.ibm\nCaf\xc3\xa9 \xc3\xbc" "ber\n" + body + "\n.\ns");
  ASSERT_FALSE(first.empty());
  std::string second = post("ycomp.sys.ibm\n" + first + "\nyJa.\n.\ns");
  ASSERT_FALSE(second.empty());
  std::string third = post("ycomp.sys.ibm\n" + second + "\nyNein.\n.\ns");
  ASSERT_FALSE(third.empty());

  std::string articles[3];
  std::string numbers[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) articles[i] = s.Read("news/comp/sys/ibm/" + numbers[i]);
  std::string ids[3];
  for (int i = 0; i < 3; ++i) ids[i] = Header(articles[i], "Message-ID");
  EXPECT_EQ(Header(articles[0], "Subject"), "=?UTF-8?Q?Caf=C3=A9_=C3=BCber?=");
  EXPECT_EQ(Header(articles[0], "MIME-Version"), "1.0");
  EXPECT_EQ(Header(articles[0], "Content-Type"), "text/plain; charset=UTF-8");
  EXPECT_EQ(Header(articles[0], "Content-Transfer-Encoding"), "8bit");
  EXPECT_NE(articles[0].find("\n\n" + body + "\n"), std::string::npos) << articles[0];
  EXPECT_EQ(Header(articles[0], "References"), "");
  // The follow-ups' subject is decoded, "Re: " put in front and encoded again.
  EXPECT_EQ(Header(articles[1], "Subject"), "Re: =?UTF-8?Q?Caf=C3=A9_=C3=BCber?=");
  EXPECT_EQ(Header(articles[2], "Subject"), "Re: =?UTF-8?Q?Caf=C3=A9_=C3=BCber?=");
  EXPECT_EQ(Header(articles[1], "References"), ids[0]);
  EXPECT_EQ(Header(articles[2], "References"), ids[0] + " " + ids[1]);
  EXPECT_EQ(Header(articles[1], "MIME-Version"), "") << "an ASCII body needs no MIME lines";
  std::vector<std::string> lines = SplitLines(articles[2]);
  auto line_of = [&](const std::string& name) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(name + ": ", 0) == 0) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(line_of("References") + 1, line_of("Followup-To")) << articles[2];

  TempDir scratch;
  testsupport::Innd innd(scratch, SYSLOG_SHIM);
  std::string failure = innd.Start({"comp.sys.ibm"});
  ASSERT_EQ(failure, "") << "INN could not be started";
  for (int i = 0; i < 3; ++i) {
    auto [offer, result] = innd.Ihave(ids[i], articles[i]);
    EXPECT_EQ(offer.substr(0, 3), "335") << ids[i] << ": " << offer;
    EXPECT_EQ(result.substr(0, 3), "235") << ids[i] << ": " << result << "\n" << innd.Log();
  }
  std::string held = innd.Article(ids[0]);
  EXPECT_EQ(Header(held, "Subject"), "=?UTF-8?Q?Caf=C3=A9_=C3=BCber?=") << held;
  EXPECT_NE(held.find(body), std::string::npos) << held;
  EXPECT_EQ(Header(innd.Article(ids[2]), "References"), ids[0] + " " + ids[1]);
}

}  // namespace
