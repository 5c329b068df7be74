#include "platform/delete_below.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_error.h"
#include "support/test_support.h"

namespace platform {
namespace {

// root/q is the folder below which files may go; out/ lies beside it.
TEST(DeleteBelowTest, OnlyRegularFilesReachedThroughRealFolders) {
  struct Case {
    const char* path;  // below the scratch folder; "\" as DOS writes it
    int code;
  } cases[] = {
      {"q/sys/a0042.d", kOk},
      {"Q\\SYS\\A0042.D", kOk},  // letter case as on DOS
      {"q/sys/a0043.d", kFileNotFound},
      {"q/none/a0042.d", kPathNotFound},
      {"q/linked/a0042.d", kAccessDenied},  // a folder that is a link
      {"q/sys/link.d", kAccessDenied},      // a file that is a link
      {"q/sys/folder", kAccessDenied},      // not a regular file
      {"q/sys/../sys/a0042.d", kAccessDenied},
      {"q/./sys/a0042.d", kAccessDenied},
      {"out/a0042.d", kAccessDenied},       // beside the folder
      {"q", kAccessDenied},                 // the folder itself
      {"qq/a0042.d", kAccessDenied},        // a name that only begins like it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testsupport::TempDir dir;
    for (const char* name : {"q/sys/a0042.d", "out/a0042.d", "qq/a0042.d"}) dir.WriteFile(name, "x");
    dir.MakeDir("q/sys/folder");
    std::filesystem::create_directory_symlink(dir / "out", dir / "q/linked");
    std::filesystem::create_symlink(dir / "out/a0042.d", dir / "q/sys/link.d");
    std::string root = dir / "q";
    std::string path = dir.path() + "/" + c.path;
    EXPECT_EQ(CheckFileBelow(root, path), c.code);
    EXPECT_TRUE(dir.Exists("q/sys/a0042.d"));
    EXPECT_EQ(DeleteFileBelow(root, path), c.code);
    EXPECT_EQ(dir.Exists("q/sys/a0042.d"), c.code != kOk);
    EXPECT_TRUE(dir.Exists("out/a0042.d") && dir.Exists("qq/a0042.d"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "q/sys/link.d"));
  }
}

// A root that is itself a link (a spool on another disk) is accepted.
TEST(DeleteBelowTest, RootMayBeALink) {
  testsupport::TempDir dir;
  dir.WriteFile("disk/sys/a0042.d", "x");
  std::filesystem::create_directory_symlink(dir / "disk", dir / "q");
  EXPECT_EQ(DeleteFileBelow(dir / "q", dir / "q/sys/a0042.d"), kOk);
  EXPECT_FALSE(dir.Exists("disk/sys/a0042.d"));
}

}  // namespace
}  // namespace platform
