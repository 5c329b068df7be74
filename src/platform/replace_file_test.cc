#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/dos_error.h"
#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::TempDir;

void TwoLines(TextFile& f) {
  TextWriteLine(f, "one");
  TextWriteLine(f, "two");
}

// The names in the folder other than those given: temporary files left.
std::vector<std::string> Others(const TempDir& dir, std::vector<std::string> known) {
  std::vector<std::string> out;
  for (const std::string& name : dir.Names())
    if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
  return out;
}

TEST(ReplaceFile, NewContentReplacesOldAndNothingIsLeftBeside) {
  TempDir dir;
  dir.WriteFile("seq", "a much longer old content that must not survive in part\r\n");
  ASSERT_EQ(ReplaceFile(dir / "seq", TwoLines), kOk);
  EXPECT_EQ(dir.ReadFile("seq"), "one\ntwo\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"seq"});
  ASSERT_EQ(ReplaceFile(dir / "new", "whole\n"), kOk);  // a missing file is created
  EXPECT_EQ(dir.ReadFile("new"), "whole\n");
  // A file named in another letter case, and in the DOS way, is the one
  // replaced.
  dir.WriteFile("L.sys", "old\n");
  testsupport::ScopedEnv drive("DRELLO_DRIVE_E", dir.path().c_str());
  ASSERT_EQ(ReplaceFile("E:\\l.SYS", "ferret\n"), kOk);
  EXPECT_EQ(dir.ReadFile("L.sys"), "ferret\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"L.sys", "new", "seq"}));
}

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  dir.MakeDir("seq/inside");  // the rename fails: the target is a folder
  EXPECT_EQ(ReplaceFile(dir / "seq", TwoLines), kAccessDenied);
  EXPECT_TRUE(dir.IsDirectory("seq/inside"));
  EXPECT_EQ(ReplaceFile(dir / "nothere/seq", TwoLines), kPathNotFound);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"seq"});
}

// A write that fails half-way (the file size limit stands in for a full
// disk) leaves the old file whole.
TEST(ReplaceFile, AWriteThatFailsHalfWayLeavesTheOldFile) {
  TempDir dir;
  dir.WriteFile("drello.cfg", "sysname;old.example\n");
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(ReplaceFile(dir / "drello.cfg", std::string(100, 'x') + "\n"));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kDiskFull);
  EXPECT_EQ(dir.ReadFile("drello.cfg"), "sysname;old.example\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"drello.cfg"});
}

// A link planted where the old version put its temporary file, and links at
// the control file's name and in its folder, never make the rewrite write
// anywhere but the control file.
TEST(ReplaceFile, APlantedLinkIsNeverWrittenThrough) {
  TempDir dir;
  dir.WriteFile("victim", "victim's own\n");
  dir.WriteFile("lib/news/active", "a;w;1;2;3\n");
  std::filesystem::create_symlink("../../victim", dir / "lib/news/active.new");
  ASSERT_EQ(ReplaceFile(dir / "lib/news/active", "b;w;1;2;4\n"), kOk);
  EXPECT_EQ(dir.ReadFile("victim"), "victim's own\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "lib/news/active"));
  EXPECT_EQ(dir.ReadFile("lib/news/active"), "b;w;1;2;4\n");
}

TEST(ReplaceFile, AControlFileThatIsALinkIsReplacedAtItsTarget) {
  TempDir dir;
  dir.WriteFile("real/active", "old\n");
  dir.MakeDir("lib");
  std::filesystem::create_symlink("../real/active", dir / "lib/active");
  ASSERT_EQ(ReplaceFile(dir / "lib/active", "new\n"), kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "lib/active"));
  EXPECT_EQ(dir.ReadFile("real/active"), "new\n");
  EXPECT_EQ(dir.Names("real"), std::vector<std::string>{"active"});
  EXPECT_EQ(dir.Names("lib"), std::vector<std::string>{"active"});
  // A link to a file that is not there yet creates that file.
  std::filesystem::create_symlink(dir / "real/seq", dir / "lib/seq");
  ASSERT_EQ(ReplaceFile(dir / "lib/seq", "0001\n"), kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "lib/seq"));
  EXPECT_EQ(dir.ReadFile("real/seq"), "0001\n");
  EXPECT_EQ(dir.Names("real"), (std::vector<std::string>{"active", "seq"}));
  // A loop of links is refused; nothing is written.
  std::filesystem::create_symlink("loop2", dir / "lib/loop1");
  std::filesystem::create_symlink("loop1", dir / "lib/loop2");
  EXPECT_NE(ReplaceFile(dir / "lib/loop1", "x\n"), kOk);
  EXPECT_EQ(dir.Names("lib"), (std::vector<std::string>{"active", "loop1", "loop2", "seq"}));
}

TEST(ReplaceFile, OwnerGroupAndModeAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  TempDir dir;
  dir.WriteFile("active", "old\n");
  ASSERT_EQ(chown((dir / "active").c_str(), testsupport::kNobody, testsupport::kNobody), 0);
  ASSERT_EQ(chmod((dir / "active").c_str(), 0640), 0);
  struct stat before;
  ASSERT_EQ(stat((dir / "active").c_str(), &before), 0);
  ASSERT_EQ(ReplaceFile(dir / "active", "new\n"), kOk);
  struct stat after;
  ASSERT_EQ(stat((dir / "active").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the old one's place
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, testsupport::kNobody);
  EXPECT_EQ(after.st_gid, testsupport::kNobody);
  EXPECT_EQ(dir.ReadFile("active"), "new\n");
}

TEST(ReplaceFile, AFileThatMayNotBeWrittenIsRefused) {
  TempDir dir;
  dir.WriteFile("active", "old\n");
  chmod((dir / "active").c_str(), 0444);
  dir.OpenToAll();
  int code = testsupport::RunUnprivileged([&] { return ReplaceFile(dir / "active", "new\n"); });
  if (code == -1) GTEST_SKIP() << "cannot act as an ordinary user";
  EXPECT_EQ(code, kAccessDenied);
  EXPECT_EQ(dir.ReadFile("active"), "old\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"active"});
}

// A run killed while writing leaves its temporary file; the next run is not
// disturbed by it.
TEST(ReplaceFile, ATemporaryFileOfAKilledRunIsNoHindrance) {
  TempDir dir;
  dir.WriteFile("seq", "0041\n");
  pid_t child = fork();
  if (child == 0) {
    ReplaceFile(dir / "seq", [](TextFile& f) {
      TextWrite(f, "00");
      TextFlush(f);
      raise(SIGKILL);
    });
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(dir.ReadFile("seq"), "0041\n");
  std::vector<std::string> left = Others(dir, {"seq"});
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(dir.ReadFile(left[0]), "00");
  ASSERT_EQ(ReplaceFile(dir / "seq", "0042\n"), kOk);
  EXPECT_EQ(dir.ReadFile("seq"), "0042\n");
  EXPECT_EQ(Others(dir, {"seq"}), left);
}

// Processes rewriting one file at once: every rewrite is whole, the file
// always holds one writer's complete content, and no temporary file stays.
TEST(ReplaceFile, ConcurrentRewritesAlwaysLeaveAWellFormedFile) {
  TempDir dir;
  dir.WriteFile("active", "");
  constexpr int kWriters = 100, kRewrites = 3, kLines = 200;
  auto content = [](int writer) {
    std::string text;
    for (int i = 0; i < kLines; ++i) text += "g" + std::to_string(i) + ";w;" + std::to_string(writer) + ";0;0\n";
    return text;
  };
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      int failed = 0;
      for (int r = 0; r < kRewrites; ++r) failed += ReplaceFile(dir / "active", content(w)) != kOk;
      _exit(failed);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  // The content of the writer named in its first line, or "" for the start.
  auto whole = [&](const std::string& text) {
    if (text.empty()) return true;
    size_t from = text.find(";w;"), to = text.find(';', from + 3);
    if (from == std::string::npos || to == std::string::npos) return false;
    return text == content(std::stoi(text.substr(from + 3, to - from - 3)));
  };
  // Read while they write: every reader sees a whole file.
  int failures = 0, reads = 0, torn = 0;
  size_t running = children.size();
  while (running > 0) {
    ++reads;
    torn += !whole(dir.ReadFile("active"));
    int status = 0;
    pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      --running;
      failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  std::string text = dir.ReadFile("active");
  EXPECT_FALSE(text.empty());
  EXPECT_TRUE(whole(text)) << text.substr(0, 200);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"active"});
}

}  // namespace
}  // namespace platform
