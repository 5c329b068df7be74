#include "artsend/file_article.h"

#include <filesystem>

#include "news/active.h"
#include "news/header_table.h"
#include "support/config_values.h"
#include "support/news_site.h"

namespace artsend {

using common::Cfg;
using common::Config;
using news::ActiveChanged;
using news::FindGroup;
using news::ReadActive;
using news::ReadHeaderSettings;

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

// A site with four groups, a sys file with two neighbours and a prepared
// temporary article whose Newsgroups line is given.
class FilingSite : public Site {
 public:
  explicit FilingSite(const std::string& newsgroups, const std::string& body = "Hello.\n") {
    WriteFile("lib/news/active",
              "comp.sys.ibm;world;30;1;41\ncomp.sys.mac;world;30;0;0\nmisc.test;local;7;0;3\n"
              "news.announce;mod;30;0;0\n");
    WriteFile("lib/news/headers", "From:\nSubject:\nNewsgroups:\nMessage-ID:\nKeywords:\nSender:\n");
    WriteFile("lib/news/sys", "marmot:all\nferret:comp\nowl:misc\n");
    for (const char* dir : {"spool/batch", "spool/uucp/tmp", "news/comp/sys/ibm", "news/comp/sys/mac",
                            "news/misc/test", "news/news/announce"})
      MakeDir(dir);
    WriteFile("spool/uucp/tmp/posttemp", Article(newsgroups, body));
    EXPECT_TRUE(ReadHeaderSettings());
    EXPECT_TRUE(ReadActive());
    SetConfig(&Config::AUTOSIG, true);
    SetConfig(&Config::SIGDIR, root() + "/sig");
  }
  ~FilingSite() { SetConfig(&Config::AUTOSIG, true); }

  static std::string Article(const std::string& newsgroups, const std::string& body) {
    return "Path: marmot!joe\nFrom: joe@marmot (Joe Sample)\nNewsgroups: " + newsgroups +
           "\nSubject: Test\nKeywords: \nMessage-ID: <0001@marmot.example.org>\nSender: \n\n" + body;
  }
  std::string Temp() const { return *this / "spool/uucp/tmp/posttemp"; }
  // Send on the prepared article: the status line it ends with.
  std::string Post(std::string_view origin, EntryMode mode) {
    posting = PostArticle(Temp(), origin, mode);
    return PostingStatus(posting, Temp());
  }
  Posting posting;
  std::string High(const char* group) const { return std::to_string(FindGroup(group)->High); }
};

// The stored text as written: header lines kept, the empty Keywords and
// Sender lines left out.
const char kStored[] =
    "Path: marmot!joe\nFrom: joe@marmot (Joe Sample)\nNewsgroups: {}\nSubject: Test\n"
    "Message-ID: <0001@marmot.example.org>\n\nHello.\n";

std::string Stored(const std::string& newsgroups) {
  std::string text = kStored;
  text.replace(text.find("{}"), 2, newsgroups);
  return text;
}

// The site lies in a scratch folder named ts.XXXXXX: its NEWS path has a
// dot, which stays a dot.
TEST(PostArticle, OneGroup) {
  FilingSite site("comp.sys.ibm");
  ASSERT_NE(Cfg().NEWS.find('.'), std::string::npos);
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kLineEditor), "Posted: comp.sys.ibm #42");
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(site.ReadFile("news/comp/sys/ibm/42"), Stored("comp.sys.ibm"));
  EXPECT_EQ(site.High("comp.sys.ibm"), "42");
  EXPECT_TRUE(ActiveChanged);
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), site.root() + "/news/comp/sys/ibm/42\n");
  EXPECT_FALSE(site.Exists("spool/batch/owl"));
  EXPECT_FALSE(site.Exists("spool/batch/marmot"));
  EXPECT_TRUE(site.Exists("spool/uucp/tmp/posttemp"));  // message entry removes it
}

// A body line that reads like a Newsgroups header files nothing anywhere
// else: the header block names the groups.
TEST(PostArticle, GroupsComeFromTheHeaderBlockOnly) {
  FilingSite site("comp.sys.mac", "Hello.\nNewsgroups: misc.test\n");
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kLineEditor), "Posted: comp.sys.mac #1");
  EXPECT_NE(site.ReadFile("news/comp/sys/mac/1").find("\n\nHello.\nNewsgroups: misc.test\n"), std::string::npos);
  EXPECT_FALSE(site.Exists("news/misc/test/4"));
  EXPECT_EQ(site.High("misc.test"), "3");
}

// Each name of the list as written between the commas: a copy under its own
// number for every valid one, "Invalid Group: " for the others.
TEST(PostArticle, NewsgroupsList) {
  struct Case {
    const char* newsgroups;
    const char* status;
    const char* errors;
    std::vector<std::string> files;
  } cases[] = {
      {"comp.sys.ibm,misc.test", "Posted: misc.test #4", "", {"news/comp/sys/ibm/42", "news/misc/test/4"}},
      {"comp.sys.ibm,nope,misc.test", "Posted: misc.test #4", "Error: Invalid Group: nope\n",
       {"news/comp/sys/ibm/42", "news/misc/test/4"}},
      {"comp.sys.ibm, misc.test", "Posted: comp.sys.ibm #42", "Error: Invalid Group:  misc.test\n",
       {"news/comp/sys/ibm/42"}},
      {"misc.test,", "Posted: misc.test #4", "", {"news/misc/test/4"}},
      {"misc.test,,comp.sys.mac", "Posted: comp.sys.mac #1", "Error: Invalid Group: \n",
       {"news/comp/sys/mac/1", "news/misc/test/4"}},
      {"Misc.Test", "", "Error: Invalid Group: Misc.Test\n", {}},
      // A group named twice gets one copy.
      {"misc.test,misc.test", "Posted: misc.test #4", "", {"news/misc/test/4"}},
      // A moderated group takes nothing from here, however the Newsgroups
      // line came to name it (edited after the group was chosen); the other
      // groups are still filed.
      {"news.announce", "", "Warning: This board is moderated. No direct posting allowed.\n", {}},
      {"misc.test,news.announce", "Posted: misc.test #4",
       "Warning: This board is moderated. No direct posting allowed.\n", {"news/misc/test/4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newsgroups);
    FilingSite site(c.newsgroups);
    CapturedScreen console;
    EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), c.status);
    EXPECT_EQ(console.Text(), c.errors);
    std::vector<std::string> files;
    for (const std::string& f : site.Files())
      if (f.rfind("news/", 0) == 0) files.push_back(f);
    EXPECT_EQ(files, c.files);
    for (const std::string& f : c.files) EXPECT_EQ(site.ReadFile(f), Stored(c.newsgroups));
    EXPECT_EQ(ActiveChanged, !c.files.empty());
  }
}

// A neighbour that takes two groups of a cross-post gets the article once.
TEST(PostArticle, CrossPostIsQueuedOncePerNeighbour) {
  FilingSite site("comp.sys.ibm,misc.test,comp.sys.mac");
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: comp.sys.mac #1");
  EXPECT_EQ(site.ReadFile("spool/batch/ferret"), site.root() + "/news/comp/sys/ibm/42\n");
  EXPECT_EQ(site.ReadFile("spool/batch/owl"), site.root() + "/news/misc/test/4\n");
  EXPECT_EQ(site.High("comp.sys.ibm") + site.High("misc.test") + site.High("comp.sys.mac"), "4241");
}

// A group at the last article number takes no more articles: it gets an
// error line, and the other groups of the cross-post are still filed. The
// same holds when the next number is taken and the folder already holds
// the last one.
TEST(PostArticle, CrossPostPastAGroupAtTheLastNumber) {
  for (bool stored_at_last : {false, true}) {
    SCOPED_TRACE(stored_at_last ? "folder holds 4294967295" : "high number 4294967295");
    FilingSite site("comp.sys.ibm,misc.test");
    site.WriteFile("lib/news/active", stored_at_last ? "comp.sys.ibm;world;30;1;41\nmisc.test;local;7;0;3\n"
                                                     : "comp.sys.ibm;world;30;1;4294967295\nmisc.test;local;7;0;3\n");
    if (stored_at_last) {
      site.WriteFile("news/comp/sys/ibm/42", "taken\n");
      site.WriteFile("news/comp/sys/ibm/4294967295", "taken\n");
    }
    ASSERT_TRUE(ReadActive());
    CapturedScreen console;
    EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: misc.test #4");
    EXPECT_EQ(console.Text(), "Error: No more article numbers in comp.sys.ibm.\n");
    EXPECT_EQ(site.High("comp.sys.ibm"), stored_at_last ? "41" : "4294967295");
    EXPECT_EQ(site.ReadFile("news/misc/test/4"), Stored("comp.sys.ibm,misc.test"));
    EXPECT_FALSE(site.Exists("spool/batch/ferret"));
    EXPECT_EQ(site.ReadFile("spool/batch/owl"), site.root() + "/news/misc/test/4\n");
  }
}

// A file that holds the next number already is never written over: the
// number goes past every article in the folder.
TEST(PostArticle, NeverOverwritesAStoredArticle) {
  FilingSite site("comp.sys.ibm,misc.test");
  site.WriteFile("news/comp/sys/ibm/42", "older article 42\n");
  site.WriteFile("news/comp/sys/ibm/57", "older article 57\n");
  site.WriteFile("news/misc/test/4", "older article 4\n");
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: misc.test #5");
  EXPECT_EQ(site.ReadFile("news/comp/sys/ibm/42"), "older article 42\n");
  EXPECT_EQ(site.ReadFile("news/comp/sys/ibm/57"), "older article 57\n");
  EXPECT_EQ(site.ReadFile("news/misc/test/4"), "older article 4\n");
  EXPECT_EQ(site.ReadFile("news/comp/sys/ibm/58"), Stored("comp.sys.ibm,misc.test"));
  EXPECT_EQ(site.ReadFile("news/misc/test/5"), Stored("comp.sys.ibm,misc.test"));
  EXPECT_EQ(site.High("comp.sys.ibm"), "58");
  EXPECT_EQ(site.High("misc.test"), "5");
  EXPECT_EQ(console.Text(), "");
}

TEST(PostArticle, NothingToFile) {
  {
    FilingSite site("");
    CapturedScreen console;
    EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "No Newsgroups");
    std::filesystem::remove(site.Temp());
    EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor),
              "No TempFile Found: " + site.Temp());
    EXPECT_EQ(console.Text(), "");
    EXPECT_FALSE(ActiveChanged);
  }
  // Newsgroups not listed in the header table: filing reads the line itself.
  FilingSite site("misc.test");
  site.WriteFile("lib/news/headers", "From:\nSubject:\n");
  ASSERT_TRUE(ReadHeaderSettings());
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: misc.test #4");
}

// The Newsgroups line is read whole, however long, with the lines folded
// into it; a second Newsgroups line (an edited header block) files the
// article nowhere, as the two lines say different things.
TEST(PostArticle, TheWholeNewsgroupsLineAndOnlyOne) {
  // The last name of a long line is filed too.
  std::string hundred;
  for (int i = 0; i < 150; ++i) hundred += "misc.test,";
  hundred += "comp.sys.mac";
  ASSERT_GT(hundred.size(), 1300u);
  {
    FilingSite site(hundred);
    CapturedScreen console;
    EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: comp.sys.mac #1");
    EXPECT_EQ(site.High("misc.test"), "4");
    EXPECT_EQ(console.Text(), "");
  }
  {
    FilingSite site("comp.sys.ibm,\n\tmisc.test,\n  comp.sys.mac");
    CapturedScreen console;
    EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: comp.sys.mac #1");
    EXPECT_TRUE(site.Exists("news/comp/sys/ibm/42"));
    EXPECT_TRUE(site.Exists("news/misc/test/4"));
    EXPECT_EQ(console.Text(), "");
  }
  for (const char* second : {"Newsgroups: news.announce", "NEWSGROUPS: misc.test"}) {
    SCOPED_TRACE(second);
    FilingSite site(std::string("misc.test\n") + second);
    CapturedScreen console;
    EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "");
    EXPECT_EQ(console.Text(), "Error: More than one Newsgroups line: article not filed.\n");
    EXPECT_FALSE(site.Exists("news/misc/test/4"));
    EXPECT_FALSE(ActiveChanged);
    EXPECT_TRUE(site.posting.filing.Incomplete());
  }
}

// A group folder reached through a symbolic link inside the news tree is not
// filed in (the batch sender would refuse to send from it); the other
// groups are.
TEST(PostArticle, AGroupFolderThatIsALinkIsRefused) {
  FilingSite site("comp.sys.ibm,misc.test");
  site.MakeDir("elsewhere/ibm");
  std::filesystem::remove_all(site / "news/comp/sys/ibm");
  std::filesystem::create_directory_symlink(site / "elsewhere/ibm", site / "news/comp/sys/ibm");
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: misc.test #4");
  EXPECT_EQ(console.Text(), "Error: Not filed in comp.sys.ibm: " + site.root() +
                                "/news/comp/sys/ibm is reached through a symbolic link\n");
  EXPECT_TRUE(site.Names("elsewhere/ibm").empty());
  EXPECT_EQ(site.High("comp.sys.ibm"), "41");
  EXPECT_FALSE(site.Exists("spool/batch/ferret"));
  EXPECT_TRUE(site.posting.filing.Incomplete());
}

// The active file's lock is taken before anything is filed: without it the
// raised numbers could not be saved, and nothing is filed or queued.
TEST(PostArticle, NothingFiledWhenTheActiveLockCannotBeTaken) {
  FilingSite site("comp.sys.ibm,misc.test");
  site.MakeDir("lib/news/active.lock");
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "");
  EXPECT_EQ(console.Text(), "Error: Access Denied: Opening " + site.root() + "/lib/news/active.lock\n");
  EXPECT_EQ(site.Names("news/comp/sys/ibm"), std::vector<std::string>{});
  EXPECT_EQ(site.Names("spool/batch"), std::vector<std::string>{});
  EXPECT_FALSE(ActiveChanged);
}

// Only header lines of the header block with nothing after the colon are
// dropped, and only listed ones; the body is copied as written, long lines
// too.
TEST(PostArticle, EmptyListedHeadersAreDropped) {
  std::string long_line(300, 'x');
  FilingSite site("misc.test", "Keywords:\n  Sender:  \nSummary:\n" + long_line + "\n");
  site.WriteFile("spool/uucp/tmp/posttemp",
                 "Newsgroups: misc.test\nKeywords:   \nSummary:\nSender: joe\nSubject:\n\nKeywords:\n"
                 "  Sender:  \n" + long_line + "\n");
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: misc.test #4");
  EXPECT_EQ(site.ReadFile("news/misc/test/4"),
            "Newsgroups: misc.test\nSummary:\nSender: joe\n\nKeywords:\n  Sender:  \n" +
                long_line + "\n");
}

// A body line from an external editor is stored whole, however long.
TEST(PostArticle, ABodyLinePastOneMebibyteIsStoredWhole) {
  std::string line((3 << 20) / 2, 'x');
  FilingSite site("misc.test", line + "\nlast\n");
  SetConfig(&Config::AUTOSIG, false);
  CapturedScreen console;
  EXPECT_EQ(site.Post("marmot", EntryMode::kExternalEditor), "Posted: misc.test #4");
  std::string stored = site.ReadFile("news/misc/test/4");
  EXPECT_NE(stored.find("\n\n" + line + "\nlast\n"), std::string::npos) << stored.size();
}

TEST(PostArticle, SignatureOnlyWhenFilingAddsIt) {
  struct Case {
    EntryMode mode;
    bool autosig;
    bool sig_file;
    const char* origin;
    bool signed_copy;
  } cases[] = {
      {EntryMode::kExternalEditor, true, true, "marmot", true},
      {EntryMode::kExternalEditor, false, true, "marmot", false},
      {EntryMode::kExternalEditor, true, false, "marmot", false},
      // The line editor has added its own block already.
      {EntryMode::kLineEditor, true, true, "marmot", false},
      // An article from elsewhere is not signed here (exact name).
      {EntryMode::kExternalEditor, true, true, "ferret", false},
      {EntryMode::kExternalEditor, true, true, "MARMOT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + c.origin + (c.autosig ? " on" : " off"));
    FilingSite site("comp.sys.ibm,misc.test");
    SetConfig(&Config::AUTOSIG, c.autosig);
    if (c.sig_file) site.WriteFile("sig/joe", "Joe Sample\n  marmot\n");
    CapturedScreen console;
    site.Post(c.origin, c.mode);
    std::string expected = Stored("comp.sys.ibm,misc.test");
    if (c.signed_copy) expected += "---\nJoe Sample\n  marmot\n";
    EXPECT_EQ(site.ReadFile("news/comp/sys/ibm/42"), expected);
    EXPECT_EQ(site.ReadFile("news/misc/test/4"), expected);
  }
}

}  // namespace

}  // namespace artsend
