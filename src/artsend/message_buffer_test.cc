/*
 * Checks the line buffer and the helpers around a posting: where the temporary file goes, how it
 * is created, which signature applies and how a moderated group is turned away. Files are set up
 * under a Site folder, and CapturedScreen collects what the code prints, so that results and
 * messages can both be compared. The buffer lines live as long as the program, not the test, so
 * text stored by one test could be seen by a later one if it were not cleared.
 */
#include "artsend/message_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "artsend/moderation.h"
#include "artsend/signature.h"
#include "artsend/temp_file.h"
#include "support/config_values.h"
#include "support/news_site.h"

namespace artsend {

using common::Config;
using news::GroupEntry;
using news::ReadGroupLine;

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

TEST(MessageBuffer, LinesHoldEightyCharacters) {
  // The letter x takes one column, so 95 of them are cut to 80 characters as well as 80 columns.
  StoreLine(1, std::string(95, 'x'));
  EXPECT_EQ(BufferLine(1), std::string(80, 'x'));
  StoreLine(200, "last");
  EXPECT_EQ(BufferLine(200), "last");
  // Numbers outside 1 to 200 are neither stored nor read.
  StoreLine(0, "no");
  // 201 is the first number past the end; the array has no element for it, so the range check
  // alone keeps this from writing outside.
  StoreLine(201, "no");
  EXPECT_EQ(BufferLine(0), "");
  EXPECT_EQ(BufferLine(201), "");
  // Both ends are read back below, since first and last are themselves cleared.
  ClearLines(1, 200);
  EXPECT_EQ(BufferLine(1), "");
  EXPECT_EQ(BufferLine(200), "");
}

// Only the upper-case letters give a drive path here; a blank, a digit or a lower-case letter
// falls back to the spool's tmp folder.
TEST(TempArticlePath, RamdiskLetterOrTheSpoolsTmpFolder) {
  struct Case {
    char ramdisk;
    const char* path;  // after the site's folder for @
  } cases[] = {
      {'E', "E:posttemp"},
      {'Z', "Z:posttemp"},
      {' ', "@/spool/uucp/tmp/posttemp"},
      {'5', "@/spool/uucp/tmp/posttemp"},
      {'e', "@/spool/uucp/tmp/posttemp"},  // the configuration stores it upper-cased
  };
  Site site;
  for (const Case& c : cases) {
    SetConfig(&Config::RAMDISK, c.ramdisk);
    std::string expected = c.path;
    // The site's root is known only at run time, so the table writes @ for it:
    // "@/spool/uucp/tmp/posttemp" becomes the root followed by "/spool/uucp/tmp/posttemp".
    if (expected[0] == '@') expected = site.root() + expected.substr(1);
    EXPECT_EQ(TempArticlePath(), expected) << c.ramdisk;
  }
  SetConfig(&Config::RAMDISK, ' ');
  // Without a RAMDISK letter the edit file lands in the same folder as the article file, under a
  // name of its own.
  EXPECT_EQ(EditTempPath(), site.root() + "/spool/uucp/tmp/edittmp");
}

TEST(WriteBufferFile, WritesTheLinesForItsOwnerOnly) {
  Site site;
  CapturedScreen console;
  site.MakeDir("spool/uucp/tmp");
  StoreLine(1, "Newsgroups: misc.test");
  StoreLine(2, "");
  StoreLine(3, "body");
  StoreLine(4, "not written");
  std::string path = TempArticlePath();
  // An old file of the poster's own is emptied and made private.
  site.WriteFile("spool/uucp/tmp/posttemp", "an older and longer article\n");
  // Opens the old file to other readers first, so the 0600 found below must come from the rewrite.
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(WriteBufferFile(path, 3));
  EXPECT_EQ(site.ReadFile("spool/uucp/tmp/posttemp"), "Newsgroups: misc.test\n\nbody\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(console.Text(), "");
  ClearLines(1, 200);
}

// A link planted where the temporary file goes is not followed, and a file
// that another user put there is neither written nor emptied.
TEST(WriteBufferFile, RefusesALinkOrAnotherUsersFile) {
  Site site;
  site.MakeDir("spool/uucp/tmp");
  site.WriteFile("victim", "precious\n");
  std::filesystem::create_symlink(site / "victim", site / "spool/uucp/tmp/posttemp");
  // This link has no target. Following it while creating the file would make "nothing" appear,
  // which the Exists check below would catch.
  std::filesystem::create_symlink(site / "nothing", site / "spool/uucp/tmp/edittmp");
  StoreLine(1, "Subject: x");
  {
    CapturedScreen console;
    EXPECT_FALSE(WriteBufferFile(TempArticlePath(), 1));
    EXPECT_FALSE(WriteBufferFile(EditTempPath(), 1));
    // Both refusals are reported under the name of the link, not of its target.
    EXPECT_EQ(console.Text(), "Error: Access Denied: Rewriting " + site.root() + "/spool/uucp/tmp/posttemp\n" +
                                  "Error: Access Denied: Rewriting " + site.root() + "/spool/uucp/tmp/edittmp\n");
  }
  EXPECT_EQ(site.ReadFile("victim"), "precious\n");
  EXPECT_FALSE(site.Exists("nothing"));

  // Giving a file to another user takes root. The link checks have already run by this point, so a
  // skip leaves out only the ownership part.
  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to set up";
  // Takes the link away so that a regular file can stand at this name, leaving its owner as the
  // reason to refuse it.
  std::filesystem::remove(site / "spool/uucp/tmp/posttemp");
  site.WriteFile("spool/uucp/tmp/posttemp", "someone else's\n");
  ASSERT_EQ(chown((site / "spool/uucp/tmp/posttemp").c_str(), testsupport::kNobody, testsupport::kNobody), 0);
  CapturedScreen console;
  // Root passes the ordinary permission checks, so they cannot account for a refusal here.
  EXPECT_FALSE(WriteBufferFile(TempArticlePath(), 1));
  EXPECT_EQ(site.ReadFile("spool/uucp/tmp/posttemp"), "someone else's\n");
  ClearLines(1, 200);
}

// Each call makes a new private file of its own beside the prefix; links
// and files already there are left alone, a missing folder is reported.
TEST(NewTempFile, ANewPrivateFileEachTime) {
  Site site;
  site.MakeDir("spool/uucp/tmp");
  site.WriteFile("victim", "precious\n");
  // The link sits on the bare prefix, a name that NewTempFile must not open or write through.
  std::filesystem::create_symlink(site / "victim", site / "spool/uucp/tmp/posttemp");
  CapturedScreen console;
  std::string prefix = TempArticlePath();
  std::string first = NewTempFile(prefix), second = NewTempFile(prefix);
  for (const std::string& path : {first, second}) {
    // The 7 characters after the prefix are a dot and six more that tell the files apart.
    ASSERT_EQ(path.size(), prefix.size() + 7) << path;
    EXPECT_EQ(path.substr(0, prefix.size() + 1), prefix + ".");
    struct stat st;
    // lstat looks at the name itself, so a link would show up as a link and fail the regular file
    // check.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_NE(first, second);
  EXPECT_EQ(site.ReadFile("victim"), "precious\n");
  std::filesystem::remove_all(site / "spool/uucp/tmp");
  // An empty path is the sign of failure; EnterAndSend gives up when it gets one.
  EXPECT_EQ(NewTempFile(EditTempPath()), "");
  // The console has been captured since before the first two calls, so this single line also shows
  // that they printed nothing. It names the prefix, without a suffix.
  EXPECT_EQ(console.Text(), "Error: File Not Found: Rewriting " + site.root() + "/spool/uucp/tmp/edittmp\n");
}

// At most one signature: the line editor's block or the one filing adds.
TEST(ArticleSignature, OneSourceAtMost) {
  // In the line editor autosig makes no difference and only no_signature removes the block; in the
  // external editor autosig decides whether filing adds a signature.
  struct Case {
    EntryMode mode;
    bool autosig, no_signature;
    SignatureSource source;
  } cases[] = {
      {EntryMode::kLineEditor, true, false, SignatureSource::kLineEditorBlock},
      {EntryMode::kLineEditor, false, false, SignatureSource::kLineEditorBlock},
      {EntryMode::kLineEditor, true, true, SignatureSource::kNone},
      {EntryMode::kExternalEditor, true, false, SignatureSource::kFiling},
      {EntryMode::kExternalEditor, false, false, SignatureSource::kNone},
  };
  for (const Case& c : cases) {
    SetConfig(&Config::AUTOSIG, c.autosig);
    EXPECT_EQ(ArticleSignature(c.mode, c.no_signature), c.source)
        << static_cast<int>(c.mode) << c.autosig << c.no_signature;
  }
  SetConfig(&Config::AUTOSIG, true);
}

TEST(TurnAwayModerated, OnlyTheExactMarkMod) {
  // The "Mod" case has a notice file on purpose: a group that is not moderated must show nothing
  // even when there is a notice to show.
  struct Case {
    const char* distribution;
    bool notice_file;
    bool moderated;
    const char* shown;
  } cases[] = {
      {"mod", false, true, "Warning: This board is moderated. No direct posting allowed.\n"},
      {"mod", true, true, "\nPost to the moderator, please.\n"},
      {"Mod", true, false, ""},
      {"moderated", false, false, ""},
      {"world", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distribution);
    Site site;
    // The notice ends in CR LF, while the expected screen text has a plain LF and an empty line
    // ahead of the notice.
    if (c.notice_file) site.WriteFile("lib/news/modrecdg", "Post to the moderator, please.\r\n");
    std::string line = "news.announce;" + std::string(c.distribution) + ";0;0;0";
    GroupEntry group;
    ASSERT_EQ(ReadGroupLine(line, &group), 0);
    CapturedScreen console;
    EXPECT_EQ(TurnAwayModerated(group), c.moderated);
    EXPECT_EQ(console.Text(), c.shown);
  }
}

}  // namespace

}  // namespace artsend
