#include "platform/delete_below.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

// Sets or clears an inode flag (immutable, append-only); false where the
// file system has none.
bool SetInodeFlag(const std::string& path, int flag, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  int flags = 0;
  bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return done;
}

// The check tells beforehand what the deletion will give, for a user who
// may not delete: run as nobody, it answers as the deletion then does.
TEST(DeleteBelowTest, CheckDeleteForetellsTheDeletion) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody and to mark files immutable";
  struct Case {
    const char* what;
    std::function<bool(const testsupport::TempDir&)> setup;  // false: cannot be set up here
    int code;
  } cases[] = {
      {"root's folder", [](const testsupport::TempDir&) { return true; }, kAccessDenied},
      {"a folder open to nobody",
       [](const testsupport::TempDir& d) { return chmod((d / "q/sys").c_str(), 0777) == 0; }, kOk},
      {"a folder not writable", [](const testsupport::TempDir& d) { return chmod((d / "q/sys").c_str(), 0555) == 0; },
       kAccessDenied},
      {"a sticky folder and root's file",
       [](const testsupport::TempDir& d) { return chmod((d / "q/sys").c_str(), 01777) == 0; }, kAccessDenied},
      {"a sticky folder and nobody's file",
       [](const testsupport::TempDir& d) {
         return chmod((d / "q/sys").c_str(), 01777) == 0 &&
                chown((d / "q/sys/a0042.d").c_str(), testsupport::kNobody, testsupport::kNobody) == 0;
       },
       kOk},
      {"an immutable file",
       [](const testsupport::TempDir& d) {
         return chmod((d / "q/sys").c_str(), 0777) == 0 && SetInodeFlag(d / "q/sys/a0042.d", FS_IMMUTABLE_FL, true);
       },
       kAccessDenied},
      {"an append-only folder",
       [](const testsupport::TempDir& d) {
         return chmod((d / "q/sys").c_str(), 0777) == 0 && SetInodeFlag(d / "q/sys", FS_APPEND_FL, true);
       },
       kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    dir.OpenToAll();
    dir.WriteFile("q/sys/a0042.d", "x");
    if (c.setup(dir)) {
      std::string root = dir / "q", path = dir / "q/sys/a0042.d";
      int check = -1, deleted = -1;
      int exit = testsupport::RunUnprivileged([&] {
        check = CheckDeleteBelow(root, path);
        deleted = DeleteFileBelow(root, path);
        return check == deleted ? check : 255;
      });
      EXPECT_EQ(exit, c.code);
      EXPECT_EQ(dir.Exists("q/sys/a0042.d"), c.code != kOk);
    } else {
      ADD_FAILURE() << "could not set up";
    }
    SetInodeFlag(dir / "q/sys/a0042.d", FS_IMMUTABLE_FL, false);
    SetInodeFlag(dir / "q/sys", FS_APPEND_FL, false);
  }
  // The file's own checks come first.
  testsupport::TempDir dir;
  dir.WriteFile("q/sys/a0042.d", "x");
  EXPECT_EQ(CheckDeleteBelow(dir / "q", dir / "q/sys/a0043.d"), kFileNotFound);
  EXPECT_EQ(CheckDeleteBelow(dir / "q", dir / "q/none/a0042.d"), kPathNotFound);
  EXPECT_EQ(CheckDeleteBelow(dir / "q", dir / "q/sys/../sys/a0042.d"), kAccessDenied);
  EXPECT_EQ(CheckDeleteBelow(dir / "q", dir / "q/sys/a0042.d"), kOk);
  EXPECT_TRUE(dir.Exists("q/sys/a0042.d"));
}

}  // namespace
}  // namespace platform
