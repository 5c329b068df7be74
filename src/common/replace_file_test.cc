/*
 * Rewrites files in scratch directories with one two-line writer and compares what lies on disk
 * and what the captured screen shows.
 */
#include "common/replace_file.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace common {

namespace {

using testsupport::CapturedScreen;
using testsupport::TempDir;

void TwoLines(platform::TextFile& f) {
  platform::TextWriteLine(f, "one");
  platform::TextWriteLine(f, "two");
}

TEST(ReplaceTextFile, NewContentReplacesOldAndNothingIsShown) {
  TempDir dir;
  CapturedScreen console;
  // Longer than the new text, so bytes left from the old one would show.
  dir.WriteFile("seq", "a much longer old content that must not survive in part\r\n");
  ASSERT_TRUE(ReplaceTextFile(dir / "seq", TwoLines));
  EXPECT_EQ(dir.ReadFile("seq"), "one\ntwo\n");
  EXPECT_EQ(console.Text(), "");
}

// A failure names the control file, never the temporary file beside it.
TEST(ReplaceTextFile, FailureIsReportedWithTheFilesName) {
  struct Case {
    const char* name;
    const char* prepare;  // a folder made before the rewrite
    const char* message;
  } cases[] = {
      {"nothere/seq", nullptr, "Error: Path Not Found: Rewriting "},
      {"seq", "seq/inside", "Error: Access Denied: Rewriting "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CapturedScreen console;
    // In the second case this makes seq a folder, which a file cannot replace.
    if (c.prepare) dir.MakeDir(c.prepare);
    EXPECT_FALSE(ReplaceTextFile(dir / c.name, TwoLines));
    EXPECT_EQ(console.Text(), c.message + (dir / c.name) + "\n");
    // Only the folder made beforehand may remain, one name or none; a temporary file left behind
    // would raise the count.
    EXPECT_EQ(dir.Names().size(), c.prepare ? 1u : 0u);
  }
}

}  // namespace

}  // namespace common
