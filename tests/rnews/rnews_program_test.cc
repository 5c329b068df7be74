// drello-rnews on a scratch site: what it files, whom it queues to, what it
// keeps in bad/ and says in the news log, and its exit status.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/innd.h"
#include "support/test_support.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

// A site "marmots" carrying comp.sys.ibm, misc.test and the moderated
// news.announce. sys: ferret takes comp and misc, gnu misc, hedgehog
// comp.sys.
class ReceivingSite : public TempDir {
 public:
  // Builds a site with no articles: the zero that ends each line of active is the last number used
  // in that group, so the first article filed becomes number 1. spool/news/bad, the batch files
  // and the news log are not made here, which is why the helpers below allow for their absence.
  ReceivingSite() {
    for (const char* dir : {"lib/news", "spool/news", "spool/batch", "spool/uucp/tmp", "news/comp/sys/ibm",
                            "news/misc/test", "news/news/announce", "sig", "log"})
      MakeDir(dir);
    // The two names differ so that a test can tell which one is used: Path and Xref lines are
    // expected to carry the short "marmots", not "marmots.example.org".
    WriteFile("drello.cfg", testsupport::SiteConfig(path(), "marmots.example.org", "marmots"));
    WriteFile("lib/news/active", "comp.sys.ibm;world;30;0;0\nmisc.test;local;7;0;0\nnews.announce;mod;30;0;0\n");
    WriteFile("lib/news/sys", "ferret:comp,misc\ngnu:misc\nhedgehog:comp.sys\n");
  }

  // Runs the program once on the site with input as its standard input. Articles, history and
  // batch files stay on disk between calls, so a second Run on the same site sees what the first
  // one left, and the duplicate tests depend on that.
  RunResult Run(const std::string& input, const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}) const {
    RunOptions options;
    options.args = args;
    options.env = env;
    options.env.push_back("DRELLO=" + path());
    // A UU_MACHINE in the tester's own environment would name a sending neighbour and change who
    // gets queued. A test that wants a sender passes it in env.
    options.unset = {"UU_MACHINE"};
    options.cwd = path();
    options.input = input;
    // Kept apart from the output so that tests can compare the error text by itself, down to its
    // being empty.
    options.separate_stderr = true;
    return testsupport::RunProgram(testsupport::ProgramPath("drello-rnews"), options);
  }

  // The stored articles of a group's folder ("comp/sys/ibm"), by number.
  std::vector<std::string> Stored(const std::string& folder) const {
    // Names with a leading dot are left out, since a group's folder may hold files that are no
    // articles. Leftover temporary files are looked for by ExpectNoTemporaryFiles instead.
    std::vector<std::string> names;
    for (const std::string& name : Names("news/" + folder))
      if (name[0] != '.') names.push_back(name);
    return names;
  }
  // Every stored article as "folder/number", sorted.
  std::vector<std::string> AllStored() const {
    // The result is grouped by folder in this fixed order, and expected lists must follow it. A
    // folder that a test adds itself, such as junk, is not looked at, so its articles have to be
    // checked separately.
    std::vector<std::string> all;
    for (const char* folder : {"comp/sys/ibm", "misc/test", "news/announce"})
      for (const std::string& name : Stored(folder)) all.push_back(std::string(folder) + "/" + name);
    return all;
  }
  // The contents of the files kept in bad/, in the order of their names.
  std::vector<std::string> Kept() const {
    std::vector<std::string> kept;
    // The folder does not exist on a fresh site, and that counts as nothing kept.
    if (!Exists("spool/news/bad")) return kept;
    for (const std::string& name : Names("spool/news/bad")) kept.push_back(ReadFile("spool/news/bad/" + name));
    return kept;
  }
  // A missing batch file and an empty one both give "", so a comparison with "" means only that
  // nothing is queued for the system. It also works for a system that sys does not list.
  std::string BatchFile(const std::string& system) const {
    return Exists("spool/batch/" + system) ? ReadFile("spool/batch/" + system) : "";
  }
  std::string Log() const { return Exists("spool/news/logfile") ? ReadFile("spool/news/logfile") : ""; }
  // Nothing but the site's own temporary files left behind.
  void ExpectNoTemporaryFiles() const {
    // Looks through the whole site, comparing only the last part of each path; where there is no
    // slash, npos + 1 wraps to 0 and the whole name is taken. The dot matters: files kept in bad/
    // start with "rnews." and must not be caught by ".rnews".
    for (const std::string& file : Files()) {
      std::string name = file.substr(file.rfind('/') + 1);
      EXPECT_TRUE(name.rfind(".rnews", 0) != 0 && name.rfind(".filing", 0) != 0) << file;
    }
  }
};

// Makes an article with Path as its first line, which the cross-post test needs when it swaps that
// line for the stored one. An empty path leaves the line out altogether. extra goes in just before
// the blank line that ends the header, so it must be whole header lines, each with its newline.
std::string Article(const std::string& id, const std::string& groups, const std::string& path = "ferret!ann",
                    const std::string& extra = "", const std::string& body = "A body line.\n") {
  std::string text = path.empty() ? "" : "Path: " + path + "\n";
  text += "From: ann@ferret (Ann)\nNewsgroups: " + groups + "\nSubject: About " + id + "\nMessage-ID: " + id + "\n" +
          extra + "\n" + body;
  return text;
}

// The count covers the article's bytes alone, not the "#! rnews" line. For "Newsgroups:
// comp.sys.ibm\n\nno id\n" it is 25 + 1 + 6 = 32, so the frame reads "#! rnews 32". Frames can be
// joined with + to make a batch.
std::string Framed(const std::string& article) {
  return "#! rnews " + std::to_string(article.size()) + "\n" + article;
}

std::string Gzip(const std::string& text) {
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in place of
  // its own wrapper.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the most the stream can need, so the single deflate call with Z_FINISH
  // below can complete without a loop that grows the buffer.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  // next_in may be declared without const, hence the cast; deflate only reads from it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // The buffer is larger than the stream. Left uncut, its zero bytes would follow the gzip trailer
  // and become part of the test's input.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Reads a file from the folder that the macro RNEWS_FIXTURES names. A file that is missing or
// empty fails the test with its name, but the test goes on with an empty string.
std::string Fixture(const std::string& name) {
  std::string text;
  // Opened as binary because the compressed fixture can hold any byte value.
  if (FILE* f = std::fopen((std::string(RNEWS_FIXTURES) + "/" + name).c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

// Counts overlapping matches too, as the search resumes one byte after each hit: "aa" is found
// twice in "aaa". what must not be empty, or every position would count.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Program, FilesACrossPostOnceForEachNeighbourAndNeverBackWhereItCameFrom) {
  ReceivingSite site;
  // The cross-post goes first in the batch and takes number 1 in both groups, so the second
  // article becomes misc.test 2.
  std::string cross = Article("<1@gnu>", "comp.sys.ibm,misc.test", "gnu!ann");
  std::string misc = Article("<2@ferret>", "misc.test", "ferret!bob");
  RunResult run = site.Run(Framed(cross) + Framed(misc), {}, {"UU_MACHINE=hedgehog"});
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(site.AllStored(), (std::vector<std::string>{"comp/sys/ibm/1", "misc/test/1", "misc/test/2"}));
  // Both copies are the article with the site's name in front of its Path
  // and an Xref line naming both.
  std::string stored = "Path: marmots!gnu!ann\n" + cross.substr(cross.find('\n') + 1);
  // The offset + 1 lands between the two newlines that end the header, which makes Xref the last
  // header line and leaves the blank line after it.
  stored.insert(stored.find("\n\n") + 1, "Xref: marmots comp.sys.ibm:1 misc.test:1\n");
  EXPECT_EQ(site.ReadFile("news/comp/sys/ibm/1"), stored);
  EXPECT_EQ(site.ReadFile("news/misc/test/1"), stored);
  EXPECT_NE(site.ReadFile("news/misc/test/2").find("Path: marmots!ferret!bob\n"), std::string::npos);
  EXPECT_NE(site.ReadFile("news/misc/test/2").find("Xref: marmots misc.test:2\n"), std::string::npos);
  // The last field follows the articles filed: one in comp.sys.ibm, two in misc.test, none in
  // news.announce.
  EXPECT_EQ(site.ReadFile("lib/news/active"),
            "comp.sys.ibm;world;30;0;1\nmisc.test;local;7;0;2\nnews.announce;mod;30;0;0\n");
  // ferret takes both groups of the cross-post: one line. gnu is in the
  // first one's Path, ferret in the second one's; hedgehog sent the batch.
  EXPECT_EQ(site.BatchFile("ferret"), site.path() + "/news/comp/sys/ibm/1\n");
  EXPECT_EQ(site.BatchFile("gnu"), site.path() + "/news/misc/test/2\n");
  EXPECT_EQ(site.BatchFile("hedgehog"), "");
  site.ExpectNoTemporaryFiles();
}

// A long Newsgroups line may be folded.
TEST(Program, TakesTheGroupsOfAFoldedNewsgroupsLine) {
  ReceivingSite site;
  // The continuation lines start with a tab and with a blank, the two ways a header line may be
  // folded. alt.none is not carried here and must be absent from Xref.
  std::string folded = Article("<2@gnu>", "misc.test,\n\tcomp.sys.ibm,\n alt.none");
  RunResult run = site.Run(Framed(folded));
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(site.AllStored(), (std::vector<std::string>{"comp/sys/ibm/1", "misc/test/1"}));
  // Xref names the groups in the order of the Newsgroups line, misc.test first, and not in the
  // order of active.
  EXPECT_NE(site.ReadFile("news/comp/sys/ibm/1").find("Xref: marmots misc.test:1 comp.sys.ibm:1\n"), std::string::npos)
      << site.ReadFile("news/comp/sys/ibm/1");
}

TEST(Program, FilesAnArticleThatComesTwiceOnce) {
  ReceivingSite site;
  std::string one = Framed(Article("<1@gnu>", "comp.sys.ibm")), two = Framed(Article("<2@gnu>", "comp.sys.ibm"));
  // Twice in one batch, then again from another neighbour.
  EXPECT_EQ(site.Run(one + one + two).exit_code, 0);
  // Over both runs <1@gnu> comes three times and <2@gnu> twice, which gives the two and one
  // duplicate lines counted below. Duplicates are no failure, so the status stays 0.
  RunResult again = site.Run(two + one, {}, {"UU_MACHINE=gnu"});
  EXPECT_EQ(again.exit_code, 0) << again.errors;
  EXPECT_EQ(site.AllStored(), (std::vector<std::string>{"comp/sys/ibm/1", "comp/sys/ibm/2"}));
  // hedgehog takes comp.sys, so it gets one line for each article filed and none for the repeats.
  EXPECT_EQ(Count(site.BatchFile("hedgehog"), "\n"), 2u);
  std::string log = site.Log();
  EXPECT_EQ(Count(log, "<1@gnu> is a duplicate"), 2u) << log;
  EXPECT_EQ(Count(log, "<2@gnu> is a duplicate"), 1u) << log;
  EXPECT_EQ(site.Kept(), std::vector<std::string>{});
}

TEST(Program, ReadsEveryFormOfBatch) {
  std::string a = Article("<1@gnu>", "comp.sys.ibm"), b = Article("<2@gnu>", "misc.test");
  std::string batch = Framed(a) + Framed(b);
  struct Case {
    const char* what;
    std::string input;
  } cases[] = {
      {"a single article", a},
      {"an rnews batch", batch},
      {"cunbatch with compress data", "#! cunbatch\n" + Fixture("batch.txt.Z")},
      {"compress data alone", Fixture("batch.txt.Z")},
      {"cunbatch with gzip data", "#! cunbatch\n" + Gzip(batch)},
      {"gunbatch", "#! gunbatch\n" + Gzip(batch)},
      {"gzip data alone", Gzip(batch)},
      {"gzip of a cunbatch", Gzip("#! cunbatch\n" + Gzip(batch))},
  };
  for (const Case& c : cases) {
    // Each form needs a fresh site, because the message IDs repeat from case to case and would be
    // refused as duplicates.
    ReceivingSite site;
    RunResult run = site.Run(c.input);
    EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
    bool single = std::string(c.what) == "a single article";
    std::vector<std::string> stored = {"comp/sys/ibm/1", "misc/test/1"};
    // The single article is for comp.sys.ibm only, so misc/test/1 is not expected.
    if (single) stored.pop_back();
    EXPECT_EQ(site.AllStored(), stored) << c.what;
    EXPECT_EQ(site.Kept(), std::vector<std::string>{}) << c.what;
  }
  // The fixture's articles arrive whole.
  ReceivingSite site;
  site.Run(Fixture("batch.txt.Z"));
  std::string plain = Fixture("batch.txt");
  // Compares the start of the body, up to 200 bytes after the first blank line, since filing
  // changes the header's Path and Xref lines.
  std::string body = plain.substr(plain.find("\n\n") + 2, 200);
  EXPECT_NE(site.ReadFile("news/comp/sys/ibm/1").find(body), std::string::npos);
}

// Bad input loses nothing and files nothing half: what is kept in bad/,
// what is filed, and one news log line and one error line for each file
// kept.
TEST(Program, KeepsMalformedBatchesInBad) {
  // Good articles placed before and after the bad one show whether reading picks up again after
  // it.
  std::string a = Framed(Article("<1@gnu>", "comp.sys.ibm")), c = Framed(Article("<3@gnu>", "misc.test"));
  std::string no_id = Framed("Path: x\nNewsgroups: comp.sys.ibm\nSubject: s\n\nbody\n");
  std::string no_groups = Framed("Path: x\nMessage-ID: <2@gnu>\nSubject: s\n\nbody\n");
  // "X-Long: " is 8 bytes, so the line has 1003, over the limit of 998.
  std::string long_line = Framed(Article("<2@gnu>", "comp.sys.ibm", "x", "X-Long: " + std::string(995, 'l') + "\n"));
  std::string past_end = "#! rnews 9999\n" + Article("<2@gnu>", "comp.sys.ibm");
  // Without a usable count the start of the next article is unknown, so the case below expects
  // everything from this line on to be kept, the good article c included.
  std::string not_number = "#! rnews twelve\n" + Article("<2@gnu>", "comp.sys.ibm");
  // The length of 20 is given because the first zero byte would otherwise end the string. The E is
  // written \x45 since \x7fE would be read as one hex escape.
  std::string binary("\x7f\x45LF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0", 20);
  std::string gzip = Gzip(a + c);
  // Cut in the middle of the compressed data. The cases below expect the input kept as it came,
  // still compressed, and no article filed from the part that could be read.
  std::string cut_gzip = gzip.substr(0, gzip.size() / 2);
  // The byte "a", then code 300, which names no string yet.
  std::string bad_z("\x1f\x9d\x90\x61\x58\x02", 6);
  // kept lists the exact contents expected in bad/, stored the articles still filed, and reason a
  // piece of text the news log must contain.
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> kept;
    std::vector<std::string> stored;
    const char* reason;
  } cases[] = {
      {"no Message-ID", a + no_id + c, {no_id}, {"comp/sys/ibm/1", "misc/test/1"}, "no Message-ID line"},
      {"no Newsgroups", a + no_groups + c, {no_groups}, {"comp/sys/ibm/1", "misc/test/1"}, "no Newsgroups line"},
      {"a header line over 998 bytes", a + long_line + c, {long_line}, {"comp/sys/ibm/1", "misc/test/1"},
       "longer than 998 bytes"},
      {"a count past the end", a + past_end, {past_end}, {"comp/sys/ibm/1"}, "runs past the end of the batch"},
      {"a count that is no number", a + not_number + c, {not_number + c}, {"comp/sys/ibm/1"}, "is no number"},
      {"junk between articles", a + "junk\n" + c, {"junk\n" + c}, {"comp/sys/ibm/1"}, "no \"#! rnews\" line"},
      {"binary junk", binary, {binary}, {}, "header line 1"},
      {"an unknown batch", "#! frobnicate\n" + a, {"#! frobnicate\n" + a}, {}, "unknown kind of batch"},
      {"cunbatch that is no compressed data", "#! cunbatch\n" + a, {"#! cunbatch\n" + a}, {},
       "neither compress nor gzip"},
      {"gzip cut short", cut_gzip, {cut_gzip}, {}, "ends before its end"},
      {"gunbatch cut short", "#! gunbatch\n" + cut_gzip, {"#! gunbatch\n" + cut_gzip}, {}, "ends before its end"},
      {"damaged compress data", "#! cunbatch\n" + bad_z, {"#! cunbatch\n" + bad_z}, {}, "corrupt compress data"},
      {"a bad article inside gzip", Gzip(a + no_id + c), {no_id}, {"comp/sys/ibm/1", "misc/test/1"},
       "standard input (decompressed), article at byte"},
  };
  for (const Case& k : cases) {
    ReceivingSite site;
    RunResult run = site.Run(k.input);
    // One bad piece is enough for status 1, even when the good articles around it were filed.
    EXPECT_EQ(run.exit_code, 1) << k.what;
    EXPECT_EQ(site.Kept(), k.kept) << k.what;
    EXPECT_EQ(site.AllStored(), k.stored) << k.what;
    std::string log = site.Log();
    EXPECT_EQ(Count(log, ": kept in " + site.path() + "/spool/news/bad/rnews."), k.kept.size()) << k.what << ": " << log;
    EXPECT_NE(log.find(k.reason), std::string::npos) << k.what << ": " << log;
    EXPECT_NE(log.find(" drello-rnews: standard input"), std::string::npos) << k.what << ": " << log;
    EXPECT_EQ(Count(run.errors, "Error: standard input"), k.kept.size()) << k.what << ": " << run.errors;
    site.ExpectNoTemporaryFiles();
  }
}

TEST(Program, KeepsEachBadInputInANewFile) {
  ReceivingSite site;
  // With no Message-ID these copies cannot be taken for duplicates, so the same bytes sent three
  // times must give three files.
  std::string bad = Framed("Newsgroups: comp.sys.ibm\n\nno id\n");
  site.MakeDir("spool/news/bad");
  // The name has the same "rnews." start as the program's own files, to show that a file already
  // there is not overwritten.
  site.WriteFile("spool/news/bad/rnews.keep", "kept before\n");
  EXPECT_EQ(site.Run(bad + bad).exit_code, 1);
  EXPECT_EQ(site.Run(bad).exit_code, 1);
  std::vector<std::string> kept = site.Kept();
  // The file from before, two from the first run and one from the second.
  EXPECT_EQ(kept.size(), 4u);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), bad), 3);
  EXPECT_EQ(site.ReadFile("spool/news/bad/rnews.keep"), "kept before\n");
}

// An article for none of the site's groups is not wanted here, which is no
// fault of the input: a line in the news log, nothing kept, status 0.
TEST(Program, RefusesAnArticleForNoGroupHere) {
  ReceivingSite site;
  std::string stray = Framed(Article("<9@gnu>", "alt.nowhere,rec.none"));
  RunResult run = site.Run(stray);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(site.AllStored(), std::vector<std::string>{});
  EXPECT_EQ(site.Kept(), std::vector<std::string>{});
  EXPECT_NE(site.Log().find("<9@gnu>: no group of \"alt.nowhere,rec.none\" is carried here: refused"), std::string::npos)
      << site.Log();
  // Remembered: it is not looked at again.
  EXPECT_EQ(site.Run(stray).exit_code, 0);
  EXPECT_NE(site.Log().find("<9@gnu> is a duplicate"), std::string::npos) << site.Log();
}

// With a junk group, an article for no group of the site is kept there,
// its Newsgroups line as it came, and passed on to nobody; blanks after the
// commas of a Newsgroups line do not hide the groups.
TEST(Program, NoGroupHereGoesToJunkAndBlanksAfterCommasAreNoPartOfAName) {
  ReceivingSite site;
  site.WriteFile("lib/news/active", site.ReadFile("lib/news/active") + "junk;local;7;0;0\n");
  // Replaces the usual neighbours with one that takes everything, so if even owl is not sent the
  // junk article, nobody is.
  site.WriteFile("lib/news/sys", "owl:all\n");
  site.MakeDir("news/junk");
  RunResult run = site.Run(Framed(Article("<9@gnu>", "alt.nowhere,rec.none")) +
                           Framed(Article("<10@gnu>", "comp.sys.ibm, misc.test")));
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  const std::string junk = site.ReadFile("news/junk/1");
  EXPECT_NE(junk.find("\nNewsgroups: alt.nowhere,rec.none\n"), std::string::npos) << junk;
  EXPECT_NE(junk.find("\nXref: marmots junk:1\n"), std::string::npos) << junk;
  EXPECT_EQ(site.AllStored(), (std::vector<std::string>{"comp/sys/ibm/1", "misc/test/1"}));
  EXPECT_NE(site.ReadFile("news/misc/test/1").find("\nXref: marmots comp.sys.ibm:1 misc.test:1\n"), std::string::npos);
  // One line for the cross-post and none for news/junk/1, although owl takes all groups.
  EXPECT_EQ(site.BatchFile("owl"), site.path() + "/news/comp/sys/ibm/1\n");
  EXPECT_NE(site.Log().find("<9@gnu>: no group of \"alt.nowhere,rec.none\" is carried here: filed in junk"),
            std::string::npos)
      << site.Log();
}

// uuxqt runs it with neither USER nor HANDLE, and a site whose posters
// each set their own leaves both out of drello.cfg: it still files, and
// says nothing of the modem.
TEST(Program, NeedsNoPosterAndNoModem) {
  ReceivingSite site;
  site.WriteFile("drello.cfg", "sysname;marmots.example.org\nlogname;marmots\nspool;" + site.path() +
                                   "/spool\nlibdir;" + site.path() + "/lib\nsigdir;" + site.path() + "/sig\nnews;" +
                                   site.path() + "/news\nlogfile;" + site.path() + "/log/uucp.log\n");
  // Run unsets UU_MACHINE alone, so this test sets up its own options to take USER and HANDLE away
  // as well.
  RunOptions options;
  options.env = {"DRELLO=" + site.path()};
  options.unset = {"UU_MACHINE", "USER", "HANDLE"};
  options.cwd = site.path();
  options.input = Framed(Article("<1@gnu>", "misc.test"));
  options.separate_stderr = true;
  RunResult run = testsupport::RunProgram(testsupport::ProgramPath("drello-rnews"), options);
  EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(site.AllStored(), std::vector<std::string>{"misc/test/1"});
}

TEST(Program, FilesIntoAModeratedGroupOnlyWhenApproved) {
  ReceivingSite site;
  std::string unapproved = Framed(Article("<1@gnu>", "news.announce"));
  std::string approved = Framed(Article("<2@gnu>", "news.announce", "gnu!mod", "Approved: mod@gnu\n"));
  RunResult run = site.Run(unapproved + approved);
  // A refused posting to a moderated group is no error of the input, so the status is 0.
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  // The refused article came first but used up no number: the approved one is number 1, as the
  // check of its message ID confirms.
  EXPECT_EQ(site.AllStored(), std::vector<std::string>{"news/announce/1"});
  EXPECT_NE(site.ReadFile("news/news/announce/1").find("<2@gnu>"), std::string::npos);
  EXPECT_NE(site.Log().find("<1@gnu>: not approved"), std::string::npos) << site.Log();
}

TEST(Program, ReadsFilesAndTheStandardInputAndRefusesUnknownOptions) {
  ReceivingSite site;
  site.WriteFile("one", Framed(Article("<1@gnu>", "comp.sys.ibm", "")));
  site.WriteFile("two", Gzip(Framed(Article("<2@gnu>", "misc.test"))));
  // The inputs are read in the order given, with "-" for the standard input: <3@gnu> therefore
  // takes misc.test 1 ahead of <2@gnu> from the file two, which becomes 2.
  RunResult run = site.Run(Article("<3@gnu>", "misc.test"), {site / "one", "-", site / "two"});
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(site.AllStored(), (std::vector<std::string>{"comp/sys/ibm/1", "misc/test/1", "misc/test/2"}));
  // An article without a Path gets one.
  EXPECT_EQ(site.ReadFile("news/comp/sys/ibm/1").rfind("Path: marmots!not-for-mail\nFrom: ", 0), 0u);
  EXPECT_NE(site.ReadFile("news/misc/test/1").find("<3@gnu>"), std::string::npos);
  // Files named as arguments are only read, not removed once filed.
  EXPECT_TRUE(site.Exists("one") && site.Exists("two"));

  RunResult missing = site.Run("", {site / "nothing-here"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.errors.find("nothing-here"), std::string::npos) << missing.errors;

  RunResult usage = site.Run("", {"-x"});
  // A wrong option gives 2, apart from the 1 for input that could not be read or filed.
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_NE(usage.errors.find("drello-rnews: unknown option -x\nUsage: drello-rnews [file...]\n"), std::string::npos)
      << usage.errors;
  RunResult empty = site.Run("");
  EXPECT_EQ(empty.exit_code, 0) << empty.errors;
  // Still the three articles of the first run: the missing file, the wrong option and the empty
  // input filed nothing.
  EXPECT_EQ(site.AllStored().size(), 3u);
}

}  // namespace

namespace {

// A batch made by INN's own batcher from the articles a private innd
// stored (with INN's Path, Xref and Lines lines) is filed here: each
// article once, in its groups, with this site's name in front of INN's.
TEST(Program, FilesABatchMadeByInnsBatcher) {
  // Declared before innd so that it is destroyed after it, and the folder outlasts the server that
  // uses it.
  TempDir scratch;
  testsupport::Innd innd(scratch);
  std::string failure = innd.Start({"comp.sys.ibm", "misc.test"}, "innsite");
  // Start returns an empty string on success. A text with "missing" in it skips the test, and any
  // other failure fails it.
  if (failure.find("missing") != std::string::npos) GTEST_SKIP() << failure;
  ASSERT_EQ(failure, "");
  std::vector<std::string> ids = {"<1@inn.example>", "<2@inn.example>", "<3@inn.example>"};
  std::vector<std::string> groups = {"comp.sys.ibm,misc.test", "misc.test", "comp.sys.ibm"};
  std::string tokens;
  for (size_t i = 0; i < ids.size(); ++i) {
    std::string article = "Path: innpeer!ann\nFrom: ann@inn.example\nNewsgroups: " + groups[i] +
                          "\nSubject: Through INN\nMessage-ID: " + ids[i] +
                          "\nDate: Thu, 17 Dec 2026 09:00:00 +0000\n\nBody " + std::to_string(i) + "\n";
    auto [offer, result] = innd.Ihave(ids[i], article);
    // 235 is the NNTP reply to IHAVE for an article that was transferred and accepted.
    ASSERT_EQ(result.substr(0, 3), "235") << offer << result << innd.Log();
    RunOptions find;
    find.args = {ids[i]};
    find.env = {"INNCONF=" + innd.InnConf()};
    find.discard_stderr = true;
    // grephistory looks up the storage token of a message ID. The tokens are gathered in a file,
    // which is the list of articles batcher works from.
    RunResult token = testsupport::RunProgram(std::string(testsupport::kInnBin) + "/grephistory", find);
    ASSERT_EQ(token.exit_code, 0);
    tokens += token.output;
  }
  scratch.WriteFile("tokens", tokens);
  RunOptions batch;
  batch.args = {"marmots", scratch / "tokens"};
  batch.env = {"INNCONF=" + innd.InnConf()};
  batch.separate_stderr = true;
  RunResult made = testsupport::RunProgram(std::string(testsupport::kInnBin) + "/batcher", batch);
  ASSERT_EQ(made.exit_code, 0) << made.errors;
  ASSERT_EQ(made.output.rfind("#! rnews ", 0), 0u) << made.output;

  ReceivingSite site;
  RunResult run = site.Run(made.output, {}, {"UU_MACHINE=innsite"});
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  // The first and third articles fill comp.sys.ibm, the first and second misc.test, so misc/test/1
  // read below is the cross-post.
  EXPECT_EQ(site.AllStored(), (std::vector<std::string>{"comp/sys/ibm/1", "comp/sys/ibm/2", "misc/test/1", "misc/test/2"}));
  std::string cross = site.ReadFile("news/misc/test/1");
  EXPECT_EQ(cross.rfind("Path: marmots!innsite!", 0), 0u) << cross;
  // INN's own Xref line gives way to this site's.
  EXPECT_NE(cross.find("Xref: marmots comp.sys.ibm:1 misc.test:1\n"), std::string::npos) << cross;
  EXPECT_EQ(cross.find("Xref: innsite"), std::string::npos) << cross;
  EXPECT_EQ(site.BatchFile("innsite"), "");
  // Four files but three lines, because ferret takes both groups and the cross-post is queued to
  // it once.
  EXPECT_EQ(Count(site.BatchFile("ferret"), "\n"), 3u);
}

}  // namespace
