/*
 * Checks how DOS-style paths turn into host paths, and how letter case is then resolved against
 * the entries really on disk. The drive tests work on strings and environment variables alone,
 * while the ResolveCase tests build a small mixed-case tree in a temporary directory. The last
 * test also covers the kept table of names, where the order of lookup, creation and NoteNewEntry
 * is the point.
 */
#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(DriveDirectoryTest, IsRootUnlessTheDriveVariableNamesAnother) {
  ScopedEnv unset_q("DRELLO_DRIVE_Q", nullptr);
  ScopedEnv empty_r("DRELLO_DRIVE_R", "");
  ScopedEnv set_e("DRELLO_DRIVE_E", "/tmp/x");
  EXPECT_EQ(DriveDirectory('Q'), "/");
  EXPECT_EQ(DriveDirectory('R'), "/");
  EXPECT_EQ(DriveDirectory('E'), "/tmp/x");
  EXPECT_EQ(DriveDirectory('e'), "/tmp/x");  // the variable's letter is upper case
}

TEST(HostPathTest, MapsDrivesAndSeparators) {
  ScopedEnv e("DRELLO_DRIVE_E", "/tmp/x");
  ScopedEnv f("DRELLO_DRIVE_F", "/srv/news/");
  // Unset so that a value from the surrounding environment can't change the "C:" cases, which
  // expect the root.
  ScopedEnv c("DRELLO_DRIVE_C", nullptr);
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"E:posttemp", "/tmp/x/posttemp"},
      {"E:\\posttemp", "/tmp/x/posttemp"},
      {"E:/posttemp", "/tmp/x/posttemp"},
      {"e:\\posttemp", "/tmp/x/posttemp"},
      {"E:\\spool\\uucp/A0042.C", "/tmp/x/spool/uucp/A0042.C"},
      {"F:\\active", "/srv/news/active"},  // no doubled separator
      {"C:\\etc\\passwd", "/etc/passwd"},
      {"C:", "/"},
      {"spool\\Uucp\\x", "spool/Uucp/x"},  // relative, case kept
      {"/abs/path", "/abs/path"},
      {"1:x", "1:x"},  // not a drive letter
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;
}

class ResolveCaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("Spool/UUCP");
    dir_.WriteFile("Spool/L.sys", "x");
    // This name and the next differ only in case, so the test needs a file system that tells them
    // apart.
    dir_.WriteFile("both.txt", "lower");
    dir_.WriteFile("BOTH.txt", "upper");
  }
  TempDir dir_;
};

TEST_F(ResolveCaseTest, ReplacesEachComponentByItsEntry) {
  EXPECT_EQ(ResolveCase(dir_ / "spool/l.SYS"), dir_ / "Spool/L.sys");
  EXPECT_EQ(ResolveCase(dir_ / "SPOOL/uucp"), dir_ / "Spool/UUCP");
  EXPECT_EQ(ResolveCase(dir_ / "SPOOL/uucp/"), dir_ / "Spool/UUCP/");
}

TEST_F(ResolveCaseTest, KeepsAnExistingNameAsWritten) {
  // Both names fold to "both.txt", so a folded lookup could give either; the exact name is tried
  // first and settles it.
  EXPECT_EQ(ResolveCase(dir_ / "BOTH.txt"), dir_ / "BOTH.txt");
  EXPECT_EQ(ResolveCase(dir_ / "both.txt"), dir_ / "both.txt");
}

TEST_F(ResolveCaseTest, KeepsTheRestAfterTheFirstMissingComponent) {
  // "SPOOL" is corrected, "Missing" matches nothing, and "L.SYS" then stays as written although
  // Spool holds an "L.sys".
  EXPECT_EQ(ResolveCase(dir_ / "SPOOL/Missing/L.SYS"), dir_ / "Spool/Missing/L.SYS");
  EXPECT_EQ(ResolveCase(dir_ / "spool/NEW.FILE"), dir_ / "Spool/NEW.FILE");
}

// The lookup keeps a table of each directory's names; entries made since,
// by another program or by this one, must still be found.
TEST_F(ResolveCaseTest, SeesEntriesMadeAfterTheFirstLookup) {
  // Finds nothing, but reads the names of Spool before the new entries exist.
  EXPECT_EQ(ResolveCase(dir_ / "spool/LATER"), dir_ / "Spool/LATER");
  dir_.WriteFile("Spool/Later", "made by another program");
  EXPECT_EQ(ResolveCase(dir_ / "spool/LATER"), dir_ / "Spool/Later");

  std::string made = dir_ / "Spool/Own";
  ASSERT_EQ(mkdir(made.c_str(), 0777), 0);
  // Comes after the mkdir, because it adds the name to a kept table and records the folder's new
  // modification time with it.
  NoteNewEntry(made);
  EXPECT_EQ(ResolveCase(dir_ / "spool/OWN"), dir_ / "Spool/Own");
}

}  // namespace
}  // namespace platform
