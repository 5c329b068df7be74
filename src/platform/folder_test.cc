/*
 * Exercises lookup, reading, listing, folder making and deletion relative to an opened Folder,
 * against a real temporary directory. Each test starts from a fresh tree made by SetUp, which pins
 * one file's times so that its stamp can be compared exactly. Letter case is resolved for the path
 * given to OpenFolder, while names inside the folder must match as written. Steps within a test
 * build on what earlier ones made or removed, so their order matters.
 */
#include "platform/folder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::TempDir;
using Names = std::vector<std::string>;

// A folder Spool (opened as "spool": its case is resolved) holding a file,
// a subfolder and a file in that subfolder.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteFile("Spool/a0001.b", "C rmail joe\rR joe\n");
    dir_.WriteFile("Spool/sub/x", "");
    // Access and modification time, in seconds. They are set after the file is written, since a
    // write would move the modification time again.
    utimbuf times{1000000000, 1000000000};
    ASSERT_EQ(utime((dir_ / "Spool/a0001.b").c_str(), &times), 0);
    PackDateTime(1000000000, &date_, &time_);
    // A fatal failure in SetUp keeps the test body from running on an unopened folder.
    ASSERT_TRUE(OpenFolder(dir_ / "spool", &folder_));
  }
  TempDir dir_;
  Folder folder_;
  uint16_t date_ = 0, time_ = 0;
};

TEST_F(FolderTest, LooksUpAndReadsFilesByExactName) {
  FileStamp stamp;
  ASSERT_TRUE(StatInFolder(folder_, "a0001.b", &stamp));
  // 12 bytes up to and including the CR, then 6 up to and including the LF.
  EXPECT_EQ(stamp.size, 18);
  EXPECT_EQ(stamp.date, date_);
  EXPECT_EQ(stamp.time, time_);
  std::string text;
  FileStamp read_stamp;
  ASSERT_TRUE(ReadInFolder(folder_, "a0001.b", 5, &text, &read_stamp));
  EXPECT_EQ(text, "C rma");  // at most the limit
  EXPECT_EQ(read_stamp.date, date_);
  EXPECT_EQ(read_stamp.time, time_);
  ASSERT_TRUE(ReadInFolder(folder_, "a0001.b", 256, &text, &read_stamp));
  EXPECT_EQ(text, "C rmail joe\rR joe\n");  // the whole of a shorter file
  // Not found: another letter case, a missing name, a folder, no name.
  for (const char* name : {"A0001.B", "a0002.b", "sub", ""}) {
    EXPECT_FALSE(StatInFolder(folder_, name, &stamp)) << name;
    EXPECT_FALSE(ReadInFolder(folder_, name, 256, &text, &stamp)) << name;
  }
  // A folder that failed to open must refuse even a name that exists in folder_.
  Folder none;
  EXPECT_FALSE(OpenFolder(dir_ / "missing", &none));
  EXPECT_FALSE(StatInFolder(none, "a0001.b", &stamp));
}

TEST_F(FolderTest, MakesAndListsFoldersBelowIt) {
  EXPECT_EQ(MakeDirectoryIn(folder_, "new"), kOk);
  // Works only because "new" was made just before: a missing parent is not created, as the
  // "nodir/x" case shows.
  EXPECT_EQ(MakeDirectoryIn(folder_, "new/deeper"), kOk);
  EXPECT_TRUE(dir_.IsDirectory("Spool/new/deeper"));
  struct Case {
    const char* relative;
    int code;
  } cases[] = {
      {"new", kAccessDenied},      // there already
      {"a0001.b", kAccessDenied},  // a file has the name
      {"nodir/x", kPathNotFound},
      {"a0001.b/x", kPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeDirectoryIn(folder_, c.relative), c.code) << c.relative;
  EXPECT_TRUE(DirectoryIn(folder_, "new/deeper"));
  EXPECT_FALSE(DirectoryIn(folder_, "a0001.b"));
  EXPECT_FALSE(DirectoryIn(folder_, "missing"));
  Names names;
  // An empty name lists the folder itself, without "." and ".." and without going down into "new".
  ASSERT_TRUE(NamesIn(folder_, "", &names));
  // A directory is read in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{"a0001.b", "new", "sub"}));
  // The vector still holds three names here, so the next check also shows that a listing replaces
  // the old content.
  ASSERT_TRUE(NamesIn(folder_, "sub", &names));
  EXPECT_EQ(names, Names{"x"});
  EXPECT_FALSE(NamesIn(folder_, "missing", &names));
}

TEST_F(FolderTest, ListsTheWantedEntriesWithTheirKindAndTime) {
  // A relative target is resolved from the link's own directory, so this names the file beside it.
  ASSERT_EQ(symlink("a0001.b", (dir_ / "Spool/link").c_str()), 0);
  dir_.WriteFile("Spool/skipped", "");
  std::vector<FolderEntry> entries;
  ASSERT_EQ(ListFolder(folder_, [](std::string_view name) { return name != "skipped"; }, &entries), kOk);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a0001.b");
  EXPECT_TRUE(entries[0].regular);
  // Plain epoch seconds here, not the packed date and time of a FileStamp.
  EXPECT_EQ(entries[0].modified, 1000000000);
  EXPECT_EQ(entries[1].name, "link");  // the link itself, not the file it names
  EXPECT_FALSE(entries[1].regular);
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_FALSE(entries[2].regular);
  Folder none;
  EXPECT_NE(ListFolder(none, [](std::string_view) { return true; }, &entries), kOk);
}

TEST_F(FolderTest, DeletesByExactNameNeverThroughALink) {
  ASSERT_EQ(symlink("a0001.b", (dir_ / "Spool/link").c_str()), 0);
  EXPECT_EQ(DeleteInFolder(folder_, "link"), kOk);
  EXPECT_TRUE(dir_.Exists("Spool/a0001.b")) << "the file a link named stays";
  EXPECT_EQ(DeleteInFolder(folder_, "A0001.B"), kFileNotFound);
  EXPECT_EQ(DeleteInFolder(folder_, "sub"), kAccessDenied);
  // The file does exist, and the last check of this test confirms that it was left alone.
  EXPECT_EQ(DeleteInFolder(folder_, "sub/x"), kFileNotFound) << "one name, never a path";
  EXPECT_EQ(DeleteInFolder(folder_, "a0001.b"), kOk);
  EXPECT_FALSE(dir_.Exists("Spool/a0001.b"));
  EXPECT_EQ(DeleteInFolder(folder_, "a0001.b"), kFileNotFound);
  EXPECT_TRUE(dir_.Exists("Spool/sub/x"));
}

}  // namespace
}  // namespace platform
