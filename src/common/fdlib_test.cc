/*
 * Checks the file wrappers against real files in a scratch directory, reading back both the
 * returned bool and the exact line on the captured screen. The FdlibTest cases run a variable
 * through assign, open and close; the plain tests call FdErrorText and FdReport directly with
 * chosen codes. Take is expected to give what was shown since the previous Take, so the order of
 * these calls within a test matters.
 */
#include "common/fdlib.h"

#include "platform/dos_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/console.h"
#include "platform/screen.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace common {

namespace {

using testsupport::CapturedScreen;
using testsupport::ScopedEnv;
using testsupport::Sgr;
using testsupport::TempDir;

// Drive T: is a scratch directory, so the names the tests bind have a known
// length whatever the system's temporary directory is.
class FdlibTest : public ::testing::Test {
 protected:
  std::string ReadLine(platform::TextFile& f) {
    std::string line;
    platform::TextReadLine(f, &line, 255);
    return line;
  }

  // Members are built in the order of declaration, and drive_ takes its path from dir_, so dir_
  // has to stand first.
  TempDir dir_;
  ScopedEnv drive_{"DRELLO_DRIVE_T", dir_.path().c_str()};
  CapturedScreen screen_;
};

TEST_F(FdlibTest, ResetOfAMissingFileSaysFileNotFound) {
  platform::TextFile f;
  FdAssign(f, "T:\\none.cfg");
  EXPECT_FALSE(FdReset(f));
  EXPECT_EQ(screen_.Take(), "Error: File Not Found: Opening T:\\none.cfg\n");
  // A failed open has to leave the variable closed, so that it can be opened again later.
  EXPECT_EQ(f.mode, platform::FileMode::kClosed);
}

// The missing part is the directory here, not the file, and the message has to tell the two apart.
TEST_F(FdlibTest, ResetInAMissingDirectorySaysPathNotFound) {
  platform::TextFile f;
  FdAssign(f, "T:\\nodir\\x.txt");
  EXPECT_FALSE(FdReset(f));
  EXPECT_EQ(screen_.Take(), "Error: Path Not Found: Opening T:\\nodir\\x.txt\n");
}

TEST_F(FdlibTest, ResetOfADirectorySaysAccessDenied) {
  dir_.MakeDir("sub");
  platform::TextFile f;
  FdAssign(f, "T:\\sub");
  EXPECT_FALSE(FdReset(f));
  EXPECT_EQ(screen_.Take(), "Error: Access Denied: Opening T:\\sub\n");
}

TEST_F(FdlibTest, RewriteOfAReadOnlyFileSaysAccessDenied) {
  dir_.WriteFile("ro.txt", "keep\r\n");
  // Mode 0444 takes the write permission from everyone, the owner included.
  chmod((dir_ / "ro.txt").c_str(), 0444);
  dir_.OpenToAll();
  platform::TextFile f;
  FdAssign(f, "T:\\ro.txt");
  {
    // Permission bits do not stop root, so the rewrite runs as an ordinary user, in a block that
    // ends before the file is read back. Where that is impossible the test is skipped, as the
    // rewrite could then succeed.
    testsupport::UnprivilegedScope user;
    if (!user.active()) GTEST_SKIP() << "cannot act as an ordinary user";
    EXPECT_FALSE(FdRewrite(f));
  }
  EXPECT_EQ(screen_.Take(), "Error: Access Denied: Rewriting T:\\ro.txt\n");
  // The old contents must survive, since a refused rewrite may not empty the file first.
  EXPECT_EQ(dir_.ReadFile("ro.txt"), "keep\r\n");
}

// Both ways to a closed variable give the same message: one that was assigned but not opened, and
// one closed before.
TEST_F(FdlibTest, CloseOfAFileNeverOpenedOrClosedTwice) {
  dir_.WriteFile("a.txt", "x\r\n");
  platform::TextFile f;
  FdAssign(f, "T:\\a.txt");
  EXPECT_FALSE(FdClose(f));
  EXPECT_EQ(screen_.Take(), "Error: Close Request: File Already Closed: Closing T:\\a.txt\n");
  ASSERT_TRUE(FdReset(f));
  EXPECT_TRUE(FdClose(f));
  // This also shows that the good open and close in between wrote nothing, so the next line comes
  // from the second close alone.
  EXPECT_EQ(screen_.Take(), "");
  EXPECT_FALSE(FdClose(f));
  EXPECT_EQ(screen_.Take(), "Error: Close Request: File Already Closed: Closing T:\\a.txt\n");
}

// One variable is written, closed and opened again without a new FdAssign: the name outlasts the
// close.
TEST_F(FdlibTest, SuccessfulOperationsShowNothing) {
  platform::TextFile f;
  FdAssign(f, "T:\\new.txt");
  ASSERT_TRUE(FdRewrite(f));
  EXPECT_EQ(f.mode, platform::FileMode::kOutput);
  platform::TextWriteLine(f, "first");
  ASSERT_TRUE(FdClose(f));
  ASSERT_TRUE(FdReset(f));
  EXPECT_EQ(f.mode, platform::FileMode::kInput);
  EXPECT_EQ(ReadLine(f), "first");
  ASSERT_TRUE(FdClose(f));
  EXPECT_EQ(screen_.Take(), "");
  EXPECT_EQ(dir_.ReadFile("new.txt"), "first\n");
}

// Nothing is written between open and close, so the empty file is the work of the rewrite alone.
TEST_F(FdlibTest, RewriteEmptiesAnExistingFile) {
  dir_.WriteFile("old.txt", "old contents\r\n");
  platform::TextFile f;
  FdAssign(f, "T:\\old.txt");
  ASSERT_TRUE(FdRewrite(f));
  ASSERT_TRUE(FdClose(f));
  EXPECT_EQ(dir_.ReadFile("old.txt"), "");
}

TEST_F(FdlibTest, ALongNameIsBoundWhole) {
  // A cut name would open another file: the one named by its first 66
  // characters here.
  std::string name66 = std::string(59, 'n') + ".txt";
  // The drive prefix has 3 characters and name66 has 63, which makes 66; the four letters added
  // bring the path to 70.
  std::string path70 = "T:\\" + name66 + "abcd";
  // The file with the shorter name exists first, so a cut name would open it and FdReset would
  // wrongly succeed.
  dir_.WriteFile(name66, "another file\r\n");
  platform::TextFile f;
  FdAssign(f, path70);
  EXPECT_EQ(f.name, path70);
  EXPECT_FALSE(FdReset(f));
  EXPECT_EQ(screen_.Take(), "Error: File Not Found: Opening " + path70 + "\n");
  dir_.WriteFile(name66 + "abcd", "long name\r\n");
  ASSERT_TRUE(FdReset(f));
  EXPECT_EQ(ReadLine(f), "long name");
  EXPECT_TRUE(FdClose(f));
}

TEST_F(FdlibTest, APathLongerThanTheHostTakesIsReportedSo) {
  // The line shown keeps the console's width of 255 characters.
  auto shown = [](const std::string& line) { return line.substr(0, 255) + "\n"; };
  platform::TextFile f;
  // A single name on common Linux file systems may have 255 bytes, so 300 fail whatever the
  // directory is.
  FdAssign(f, dir_ / std::string(300, 'n'));  // one name too long
  EXPECT_FALSE(FdRewrite(f));
  EXPECT_EQ(screen_.Take(), shown("Error: Path Too Long: Rewriting " + (dir_ / std::string(300, 'n'))));
  std::string deep;
  // Each part of 250 is a legal name, so it is the total that fails: 20 times 251 plus 2 is 5,022,
  // above Linux's limit of 4,096 for a path.
  for (int i = 0; i < 20; ++i) deep += "/" + std::string(250, 'd');
  FdAssign(f, deep + "/x");  // 5,000 characters in all
  EXPECT_FALSE(FdReset(f));
  EXPECT_EQ(screen_.Take(), shown("Error: Path Too Long: Opening " + deep + "/x"));
}

TEST_F(FdlibTest, AssignOfAnOpenVariableBindsTheNewNameClosed) {
  dir_.WriteFile("a.txt", "a\r\n");
  platform::TextFile f;
  FdAssign(f, "T:\\a.txt");
  ASSERT_TRUE(FdReset(f));
  FdAssign(f, "T:\\b.txt");
  EXPECT_EQ(f.mode, platform::FileMode::kClosed);
  // The close fails under the new name, which proves that neither the open state nor the name of
  // a.txt was carried over.
  EXPECT_FALSE(FdClose(f));
  EXPECT_EQ(screen_.Take(), "Error: Close Request: File Already Closed: Closing T:\\b.txt\n");
}

// The last three cases, 7, -1 and 0, have no words of their own and come back as numbers, the sign
// included.
TEST(FdErrorText, NamesTheKnownCodesAndNumbersTheOthers) {
  struct Case {
    int16_t code;
    std::string text;
  } cases[] = {
      {2, "File Not Found"},
      {3, "Path Not Found"},
      {5, "Access Denied"},
      {6, "Invalid Handle"},
      {8, "Not Enough Memory"},
      {10, "Invalid Environment"},
      {11, "Invalid Format"},
      {18, "No More Files"},
      {997, "Create Request: Create call returns non output mode"},
      {998, "Open Request: Open call returns non opened mode"},
      {999, "Close Request: File Already Closed"},
      {4, "Too Many Open Files"},
      {267, "Not A Folder"},
      {1921, "Link Loop"},
      {15, "Invalid Drive"},
      {19, "Write Protected"},
      {33, "Lock Violation"},
      {39, "Disk Full"},
      {80, "File Exists"},
      {100, "Disk Read Error"},
      {101, "Disk Write Error"},
      {103, "File Not Open"},
      {7, "7"},
      {-1, "-1"},
      {0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FdErrorText(c.code), c.text) << c.code;
}

// Whatever the host reports, the line names the error in words: a bare
// number ("Error: 39: Closing ...") tells the user nothing.
TEST(FdErrorText, EveryErrorTheHostCanGiveHasAName) {
  // Linux numbers its errors from 1 to 133, which is the range walked here.
  for (int err = 1; err < 134; ++err) {
    int16_t code = static_cast<int16_t>(platform::DosErrorFromErrno(err));
    std::string text = FdErrorText(code);
    // A text made up of digits and minus signs alone is the numeric fallback, so one other
    // character is enough to show that the code has words.
    EXPECT_TRUE(text.find_first_not_of("-0123456789") != std::string::npos) << "errno " << err << ": " << text;
  }
}

TEST(FdReport, OneLinePerFailureWithTheOperationWord) {
  CapturedScreen screen;
  struct Case {
    int16_t code;
    uint8_t action;
    std::string line;
  } cases[] = {
      {4, kOpening, "Error: Too Many Open Files: Opening f.txt\n"},
      {7, kOpening, "Error: 7: Opening f.txt\n"},
      {5, kRewriting, "Error: Access Denied: Rewriting f.txt\n"},
      {999, kClosing, "Error: Close Request: File Already Closed: Closing f.txt\n"},
      {2, kAppending, "Error: File Not Found: Appending f.txt\n"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(FdReport(c.code, "f.txt", c.action));
    EXPECT_EQ(screen.Take(), c.line);
  }
  // Code 0 is success: true is returned and the screen stays empty, even though a name and an
  // action are given.
  EXPECT_TRUE(FdReport(0, "f.txt", kOpening));
  EXPECT_EQ(screen.Take(), "");
}

TEST(FdReport, NameEndsAtAZeroByteAndIsNotCut) {
  CapturedScreen screen;
  // The explicit length of 7 keeps the zero byte and "def" in the string; without it the
  // constructor would stop at "abc" and the test would prove nothing.
  FdReport(2, std::string("abc\0def", 7), kOpening);
  EXPECT_EQ(screen.Take(), "Error: File Not Found: Opening abc\n");
  FdReport(2, std::string(70, 'x'), kOpening);
  EXPECT_EQ(screen.Take(), "Error: File Not Found: Opening " + std::string(70, 'x') + "\n");
}

TEST(FdReport, LineIsLightRedOnBlack) {
  CapturedScreen screen(true);
  // A different background is set beforehand, so the black in the expected output must come from
  // FdReport itself.
  platform::TextBackground(kBlue);
  FdReport(3, "x", kOpening);
  EXPECT_EQ(screen.Take(), Sgr(kLightRed, kBlack) + "Error: Path Not Found: Opening x\r\n");
}

}  // namespace

}  // namespace common
