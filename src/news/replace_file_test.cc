/*
 * Checks ReplaceTextFile on a sample site through what it leaves on disk and what it prints, for a
 * present, a missing and an unreplaceable target and for a missing folder.
 */
#include "news/replace_file.h"

#include <filesystem>

#include "news/news_test_support.h"

namespace {

using news_test::Site;
using testsupport::CapturedScreen;

void TwoLines(platform::TextFile& f) {
  platform::TextWriteLine(f, "one");
  platform::TextWriteLine(f, "two");
}

TEST(ReplaceTextFile, NewContentReplacesOldAndNothingIsLeftBeside) {
  Site site;
  CapturedScreen console;
  // Longer than the eight bytes TwoLines produces, so any old tail left behind would break the
  // comparison below.
  site.WriteFile("lib/news/seq", "a much longer old content that must not survive in part\r\n");
  ASSERT_TRUE(ReplaceTextFile(site / "lib/news/seq", TwoLines));
  EXPECT_EQ(site.ReadFile("lib/news/seq"), "one\ntwo\n");
  EXPECT_FALSE(site.Exists("lib/news/seq.new"));
  EXPECT_EQ(console.Text(), "");
}

TEST(ReplaceTextFile, CreatesAMissingFile) {
  Site site;
  CapturedScreen console;
  // The opening write check stops only on access denied, so a target that does not exist yet goes
  // on to be written.
  ASSERT_TRUE(ReplaceTextFile(site / "lib/news/seq", TwoLines));
  EXPECT_EQ(site.ReadFile("lib/news/seq"), "one\ntwo\n");
}

// A rename that fails (the target is a folder) names the target and takes
// the temporary file away again.
TEST(ReplaceTextFile, FailedRenameRemovesTheTemporaryFile) {
  Site site;
  CapturedScreen console;
  site.MakeDir("lib/news/seq/inside");
  EXPECT_FALSE(ReplaceTextFile(site / "lib/news/seq", TwoLines));
  // Only the prefix and the path are compared, leaving the system's error wording open.
  EXPECT_EQ(console.Text().rfind("Error: ", 0), 0u);
  EXPECT_NE(console.Text().find("Rewriting " + site.root() + "/lib/news/seq\n"), std::string::npos)
      << console.Text();
  EXPECT_FALSE(site.Exists("lib/news/seq.new"));
  EXPECT_TRUE(site.IsDirectory("lib/news/seq/inside"));
}

TEST(ReplaceTextFile, MissingFolderIsReported) {
  Site site;
  CapturedScreen console;
  EXPECT_FALSE(ReplaceTextFile(site / "lib/nothere/seq", TwoLines));
  // Creating the temporary file is the step that fails here, hence the .new name in the message.
  EXPECT_EQ(console.Text(), "Error: Path Not Found: Rewriting " + site.root() + "/lib/nothere/seq.new\n");
}

}  // namespace
