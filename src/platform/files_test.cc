/*
 * Runs the file services on a real scratch directory and checks their DOS codes together with the
 * names and contents left on disk. The fixture maps drive E: to that directory through an
 * environment variable, so a path such as E:\SPOOL\l.SYS passes through drive mapping and case
 * lookup before it reaches Spool/L.sys. Each test gets a fresh fixture, so it may delete or
 * overwrite these files without harm to the next.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/posix_file.h"
#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;
using Names = std::vector<std::string>;

// Drive E: is a scratch directory holding Spool/L.sys, plain.txt and the
// empty directory Empty.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("Spool");
    dir_.MakeDir("Empty");
    dir_.WriteFile("Spool/L.sys", "site");
    dir_.WriteFile("plain.txt", "12345");
  }
  // A failed read ends the loop just as the end of the file does, so an error shows up as missing
  // text in the caller's comparison.
  std::string ReadAll(int fd) {
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
  }

  TempDir dir_;
  // Must stay below dir_: members are initialized in the order of declaration, and this one reads
  // the path of dir_.
  ScopedEnv drive_{"DRELLO_DRIVE_E", dir_.path().c_str()};
};

TEST_F(FilesTest, OpenFindsAFileNamedInAnotherCase) {
  int fd = -1;
  ASSERT_EQ(OpenFile("E:\\SPOOL\\l.SYS", O_RDONLY, &fd), kOk);
  EXPECT_EQ(ReadAll(fd), "site");
  close(fd);
}

TEST_F(FilesTest, CreateUsesTheExistingFileOfAnotherCase) {
  int fd = -1;
  // The name as written does not exist, so OpenFile tries again with the resolved name and opens
  // L.sys itself. O_TRUNC then drops "site", which is why the file holds just "new" below.
  ASSERT_EQ(OpenFile("E:\\spool\\l.sys", O_WRONLY | O_CREAT | O_TRUNC, &fd), kOk);
  ASSERT_EQ(write(fd, "new", 3), 3);
  close(fd);
  EXPECT_EQ(dir_.Names("Spool"), Names{"L.sys"});
  EXPECT_EQ(dir_.ReadFile("Spool/L.sys"), "new");
}

TEST_F(FilesTest, CreateTakesTheNewNameAsWrittenInTheExistingDirectory) {
  int fd = -1;
  ASSERT_EQ(OpenFile("E:\\SPOOL\\New.Txt", O_WRONLY | O_CREAT, &fd), kOk);
  close(fd);
  // SPOOL is matched to Spool, but New.Txt matches no entry and keeps its own letter case.
  EXPECT_EQ(dir_.Names("Spool"), (Names{"L.sys", "New.Txt"}));
}

TEST_F(FilesTest, ExclusiveCreateRefusesAnExistingFileInAnyCase) {
  for (const char* name : {"E:\\Spool\\L.sys", "E:\\spool\\L.SYS"}) {
    int fd = -1;
    EXPECT_EQ(OpenFile(name, O_WRONLY | O_CREAT | O_EXCL, &fd), kFileExists) << name;
    EXPECT_EQ(fd, -1);
  }
  EXPECT_EQ(dir_.ReadFile("Spool/L.sys"), "site");
  int fd = -1;
  // A free name succeeds even though its folder is written in another case, so the refusals above
  // come from the file name and not from SPOOL.
  ASSERT_EQ(OpenFile("E:\\SPOOL\\LCK..new", O_WRONLY | O_CREAT | O_EXCL, &fd), kOk);
  close(fd);
  EXPECT_EQ(dir_.Names("Spool"), (Names{"L.sys", "LCK..new"}));
}

TEST_F(FilesTest, OpenReportsDosErrors) {
  struct Case {
    const char* path;
    int flags;
    int code;
  } cases[] = {
      {"E:\\missing.txt", O_RDONLY, kFileNotFound},
      {"E:\\Spool\\missing", O_RDWR, kFileNotFound},
      {"E:\\nodir\\file.txt", O_RDONLY, kPathNotFound},
      {"E:\\nodir\\file.txt", O_WRONLY | O_CREAT | O_TRUNC, kPathNotFound},
      {"E:\\plain.txt\\file", O_RDONLY, kPathNotFound},  // a file where a directory belongs
      {"E:\\Spool", O_RDONLY, kAccessDenied},
      {"E:\\spool", O_RDONLY, kAccessDenied},
      {"E:\\Spool", O_WRONLY, kAccessDenied},
      {"E:\\Spool", O_WRONLY | O_CREAT | O_TRUNC, kAccessDenied},
  };
  for (const Case& c : cases) {
    // A start value other than -1 proves that OpenFile resets the descriptor itself on every
    // failure in the table.
    int fd = 123;
    EXPECT_EQ(OpenFile(c.path, c.flags, &fd), c.code) << c.path;
    EXPECT_EQ(fd, -1) << c.path;
  }
}

TEST_F(FilesTest, WritingAReadOnlyFileIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  chmod((dir_ / "plain.txt").c_str(), 0444);
  int fd = -1;
  EXPECT_EQ(OpenFile("E:\\PLAIN.TXT", O_WRONLY, &fd), kAccessDenied);
  // Reading is still allowed by mode 0444, so the refusal above concerns the access asked for, not
  // the lookup of the name.
  EXPECT_EQ(OpenFile("E:\\PLAIN.TXT", O_RDONLY, &fd), kOk);
  close(fd);
}

TEST_F(FilesTest, CanOpenForReadingOnlyExistingFiles) {
  EXPECT_TRUE(CanOpenForReading("E:\\Spool\\L.sys"));
  EXPECT_TRUE(CanOpenForReading("E:\\spool\\l.sys"));
  // The system lets a directory be opened for reading; OpenFile refuses it afterwards, from its
  // fstat result.
  EXPECT_FALSE(CanOpenForReading("E:\\Spool"));
  EXPECT_FALSE(CanOpenForReading("E:\\Spool\\missing"));
}

TEST_F(FilesTest, GetFileInfoGivesSizeKindAndTime) {
  // The two fields are the access and the modification time; GetFileInfo reports the second.
  utimbuf times{1000000000, 1000000000};
  ASSERT_EQ(utime((dir_ / "plain.txt").c_str(), &times), 0);
  FileInfo info;
  ASSERT_EQ(GetFileInfo("E:\\PLAIN.TXT", &info), kOk);
  EXPECT_FALSE(info.is_directory);
  EXPECT_EQ(info.size, 5);
  EXPECT_EQ(info.modified, 1000000000);
  ASSERT_EQ(GetFileInfo("E:\\SPOOL", &info), kOk);
  EXPECT_TRUE(info.is_directory);
  EXPECT_EQ(GetFileInfo("E:\\missing", &info), kFileNotFound);
  EXPECT_EQ(GetFileInfo("E:\\nodir\\missing", &info), kPathNotFound);
}

TEST_F(FilesTest, MakeDirectoryAsDosDoes) {
  EXPECT_EQ(MakeDirectory("E:\\news"), kOk);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "news"));
  EXPECT_EQ(MakeDirectory("E:\\news"), kAccessDenied);
  EXPECT_EQ(MakeDirectory("E:\\NEWS"), kAccessDenied);  // exists in another case
  EXPECT_EQ(MakeDirectory("E:\\NEWS\\alt"), kOk);       // parent found in another case
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "news/alt"));
  EXPECT_EQ(MakeDirectory("E:\\nodir\\sub"), kPathNotFound);
  // The parent is a file here, which gives ENOTDIR instead of ENOENT; both become "path not
  // found".
  EXPECT_EQ(MakeDirectory("E:\\plain.txt\\sub"), kPathNotFound);
  EXPECT_EQ(MakeDirectory("E:\\plain.txt"), kAccessDenied);  // a file has the name
  // A single "news" shows that the calls with NEWS made no second directory and that the refused
  // calls left nothing behind.
  EXPECT_EQ(dir_.Names(), (Names{"Empty", "Spool", "news", "plain.txt"}));
}

TEST_F(FilesTest, DeleteFileAsDosDoes) {
  EXPECT_EQ(DeleteFile("E:\\SPOOL\\L.SYS"), kOk);
  EXPECT_EQ(dir_.Names("Spool"), Names{});
  // The folder is still there after its last file went, so the code is "file not found"; with
  // nodir the folder itself is missing.
  EXPECT_EQ(DeleteFile("E:\\Spool\\L.sys"), kFileNotFound);
  EXPECT_EQ(DeleteFile("E:\\nodir\\L.sys"), kPathNotFound);
  EXPECT_EQ(DeleteFile("E:\\Empty"), kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Empty"));
}

TEST_F(FilesTest, ChangeDirectoryFindsTheDirectoryInAnotherCase) {
  // The current directory belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  std::string saved = CurrentDirectory();
  ASSERT_EQ(ChangeDirectory("E:\\SPOOL"), kOk);
  // getcwd gives a path free of symbolic links, while the scratch path may contain one, hence the
  // canonical form.
  EXPECT_EQ(CurrentDirectory(), std::filesystem::canonical(dir_ / "Spool").string());
  // A relative name is resolved in the current directory.
  EXPECT_TRUE(CanOpenForReading("l.SYS"));
  EXPECT_EQ(ChangeDirectory("E:\\nodir"), kPathNotFound);
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST_F(FilesTest, ExistingHostPathResolvesCaseOnlyWhenNeeded) {
  EXPECT_EQ(ExistingHostPath("E:\\Spool\\L.sys"), dir_ / "Spool/L.sys");
  EXPECT_EQ(ExistingHostPath("E:\\spool\\l.sys"), dir_ / "Spool/L.sys");
  // Nothing is named New, so just the folder part changes: a caller can create the file under the
  // name it asked for.
  EXPECT_EQ(ExistingHostPath("E:\\spool\\New"), dir_ / "Spool/New");
}

TEST_F(FilesTest, DiskFreeOfAMissingDriveDirectoryIsMinusOne) {
  // Zero is a valid answer for a full file system; -1 is kept for failure.
  EXPECT_GE(DiskFree('E'), 0);
  ScopedEnv missing("DRELLO_DRIVE_E", (dir_ / "nodir").c_str());
  EXPECT_EQ(DiskFree('E'), -1);
}

}  // namespace
}  // namespace platform
