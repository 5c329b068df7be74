/*
 * Checks how paths are built, tested for existence and searched for. The tests of the separators
 * call StartPaths first. FileExistsTest works on real files in a scratch directory that drive T
 * also stands for. SearchFileTest swaps in an environment block made byte by byte, so that a test
 * decides what PATH and the program's own path say, and puts copies of drello.cfg where a wrong
 * search order would pick the wrong one. Tests that depend on file permissions act as an ordinary
 * user and are skipped where that cannot be done.
 */
#include "common/paths.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/platform_fakes.h"
#include "platform/environment.h"
#include "support/test_support.h"

namespace common {

namespace {

using testsupport::ScopedCwd;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// The number of open file descriptors of this process.
int OpenDescriptors() {
  // The entries "." and ".." and the descriptor opendir itself holds are counted too, so the
  // number serves only to compare two calls.
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++count;
    closedir(d);
  }
  return count;
}

TEST(Paths, SwitchCharacterDashGivesTheSlashSeparator) {
  StartPaths();
  EXPECT_EQ(SwitchChar, '-');
  EXPECT_EQ(PathSeparator, '/');
}

TEST(Paths, ToDosPathReplacesEveryBarAndCutsNothing) {
  StartPaths();
  EXPECT_EQ(ToDosPath("/srv/drello|news|active"), "/srv/drello/news/active");
  EXPECT_EQ(ToDosPath("|"), "/");
  EXPECT_EQ(ToDosPath(""), "");
  std::string text, path;
  for (int i = 0; i < 40; ++i) {
    text += "abc|";
    path += "abc/";
  }
  EXPECT_EQ(ToDosPath(text + "end"), path + "end");  // 163 characters, whole
}

TEST(Paths, InDirectoryAddsOneSeparator) {
  StartPaths();
  // The backslash case shows that either separator at the end counts. An empty directory must give
  // the bare name, since "/drello.cfg" would point to the root.
  struct {
    const char* directory;
    const char* expected;
  } cases[] = {
      {"/srv/drello", "/srv/drello/drello.cfg"},
      {"/srv/drello/", "/srv/drello/drello.cfg"},
      {"C:\\TOOLS\\", "C:\\TOOLS\\drello.cfg"},
      {"", "drello.cfg"},
  };
  for (const auto& c : cases) EXPECT_EQ(InDirectory(c.directory, "drello.cfg"), c.expected) << c.directory;
}

// Major number in the high byte, minor in the low one: 5 * 256 + 0 = 1280.
TEST(Paths, DosVersionIsFive) { EXPECT_EQ(DosVersion(), 5 * 256 + 0); }

// drive_ is initialised from dir_.path(), so dir_ has to stay declared before it.
class FileExistsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedEnv drive_{"DRELLO_DRIVE_T", dir_.path().c_str()};
};

TEST_F(FileExistsTest, TrueOnlyForAFileThatCanBeOpened) {
  dir_.WriteFile("drello.cfg", "sysname;x\r\n");
  dir_.MakeDir("sub");
  // Taken after the files are written, so that only the FileExists calls can change the count.
  int before = OpenDescriptors();
  EXPECT_TRUE(FileExists(dir_ / "drello.cfg"));
  EXPECT_TRUE(FileExists("T:\\DRELLO.CFG"));  // any letter case, "\" separators
  EXPECT_EQ(OpenDescriptors(), before);      // the file is closed again
  EXPECT_FALSE(FileExists(dir_ / "missing.cfg"));
  EXPECT_FALSE(FileExists(dir_ / "sub"));  // a directory is not a file
  EXPECT_FALSE(FileExists(""));
}

TEST_F(FileExistsTest, AReadOnlyFileIsFoundAnUnreadableOneIsNot) {
  dir_.WriteFile("ro.cfg", "x");
  chmod((dir_ / "ro.cfg").c_str(), 0444);
  dir_.WriteFile("secret.cfg", "x");
  chmod((dir_ / "secret.cfg").c_str(), 0);
  dir_.OpenToAll();
  // Root can open a file of mode 0 as well, so the check means something only as an ordinary user.
  // Files and modes are set up before the switch.
  testsupport::UnprivilegedScope user;
  if (!user.active()) GTEST_SKIP() << "cannot act as an ordinary user";
  EXPECT_TRUE(FileExists("T:\\ro.cfg"));  // a file only to read is found
  EXPECT_FALSE(FileExists("T:\\secret.cfg"));
}

TEST_F(FileExistsTest, ALongPathIsTakenWhole) {
  // 59 + 4 = 63 characters; with "IGNORED" the name asked for has 70, and no such file exists.
  std::string name63 = std::string(59, 'f') + ".cfg";
  dir_.WriteFile(name63, "x");
  EXPECT_FALSE(FileExists("T:\\" + name63 + "IGNORED"));  // a cut would have found name63
  // 120 + 1 + 120 = 241 characters, 252 with "/drello.cfg", all below the scratch directory.
  std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
  dir_.WriteFile(deep + "/drello.cfg", "x");
  EXPECT_TRUE(FileExists(dir_ / (deep + "/drello.cfg")));
}

// Three scratch directories (cwd, bin, and p1/p2 for PATH), the working
// directory in cwd, and an environment block built by the test.
class SearchFileTest : public ::testing::Test {
 protected:
  // cwd_ is optional because its directory must be made before the process can move there. "empty"
  // never gets a file and serves as a PATH entry without a hit.
  void SetUp() override {
    for (const char* d : {"cwd", "bin", "p1", "p2", "empty"}) dir_.MakeDir(d);
    cwd_.emplace(dir_ / "cwd");
  }
  // real_block_ was read when the fixture was built, before the test installed its own block, so a
  // made-up one does not reach the next test.
  void TearDown() override { fakes::UseEnvironmentBlock(real_block_); }

  // The program's path as the block holds it: as it lies on disk.
  std::string ProgramPath() const { return dir_ / "bin/ARTSEND"; }
  std::string ProgramDir() const { return dir_ / "bin"; }

  // A DOS environment block: the variables, a zero, the count 1, the program's path.
  void UseEnvironment(const std::vector<std::string>& variables) {
    std::string block;
    for (const std::string& v : variables) block += v + '\0';
    // The end of the variables is a double zero. With no variable there is no closing zero to form
    // the first half, so it is added here: 0 0 1 0, then the path.
    if (variables.empty()) block += '\0';
    block += '\0';
    block += "\1";
    // Added apart from the count's low byte, because appending a literal stops at the first zero
    // in it.
    block += '\0';
    block += ProgramPath();
    block += '\0';
    fakes::UseEnvironmentBlock(block);
  }

  void Put(const std::string& sub) const { dir_.WriteFile(sub + "/drello.cfg", "sysname;x\r\n"); }

  const std::string real_block_ = platform::EnvironmentBlock();
  TempDir dir_;
  std::optional<ScopedCwd> cwd_;
};

TEST_F(SearchFileTest, CurrentDirectoryComesFirstAndGivesTheBareName) {
  Put("cwd");
  Put("bin");
  Put("p1");
  UseEnvironment({"PATH=" + (dir_ / "p1")});
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, "drello.cfg");
}

TEST_F(SearchFileTest, ProgramDirectoryComesBeforePath) {
  Put("bin");
  Put("p1");
  UseEnvironment({"PATH=" + (dir_ / "p1")});
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, ProgramDir() + "/drello.cfg");
  EXPECT_TRUE(FileExists(path));
}

TEST_F(SearchFileTest, PathEntriesFromLeftToRightSkippingEmptyOnes) {
  Put("p1");
  Put("p2");
  // p2 stands before p1, so the result shows the order of the list and not of the names; "::"
  // holds an empty entry.
  UseEnvironment({"PATH=" + (dir_ / "empty") + "::" + (dir_ / "p2") + ":" + (dir_ / "p1")});
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, (dir_ / "p2") + "/drello.cfg");
  EXPECT_TRUE(FileExists(path));
}

TEST_F(SearchFileTest, PathSearchGoesOnToTheLastEntry) {
  Put("p1");
  UseEnvironment({"HOME=/nonexistent", "PATH=:" + (dir_ / "empty") + ":" + (dir_ / "p1") + "/",
                  "TERM=dumb"});
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  // rfind limited to position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(path.rfind((dir_ / "p1") + "/", 0), 0u) << path;
  EXPECT_TRUE(FileExists(path)) << path;
}

TEST_F(SearchFileTest, FileNamesMatchInAnyLetterCase) {
  dir_.WriteFile("p1/DRELLO.CFG", "x");
  UseEnvironment({"PATH=" + (dir_ / "p1")});
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_TRUE(FileExists(path));
}

TEST_F(SearchFileTest, AVariableWhoseNameEndsInPathIsNotSearched) {
  Put("p1");
  std::string path;
  // Only p1 holds the file, so a hit would mean that MYPATH was searched.
  UseEnvironment({"MYPATH=" + (dir_ / "p1"), "PATH=" + (dir_ / "empty")});
  EXPECT_FALSE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, "drello.cfg");
  UseEnvironment({"MYPATH=" + (dir_ / "p1")});
  EXPECT_FALSE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, "drello.cfg");
  Put("p2");
  // Now both directories hold the file, and p2 as the result shows that the search went past
  // MYPATH to the real variable.
  UseEnvironment({"MYPATH=" + (dir_ / "p1"), "PATH=" + (dir_ / "p2")});
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, (dir_ / "p2") + "/drello.cfg");
}

TEST_F(SearchFileTest, AValueHoldingPathIsNotTheVariable) {
  Put("p1");
  std::string path;
  // The text "PATH=" stands at offset 3, inside the value of X, with no zero before it.
  UseEnvironment({"X=aPATH=" + (dir_ / "p1")});
  EXPECT_FALSE(SearchFile("drello.cfg", &path));
}

TEST_F(SearchFileTest, PathAsTheFirstVariableOfTheBlock) {
  Put("p1");
  std::string path;
  // No zero comes before the first variable, so a search for a zero followed by "PATH=" would miss
  // it.
  UseEnvironment({"PATH=" + (dir_ / "p1"), "USER=jim"});
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, (dir_ / "p1") + "/drello.cfg");
}

TEST_F(SearchFileTest, NotFoundGivesTheBareName) {
  // A value set beforehand shows that a failed search overwrites path too.
  std::string path = "previous";
  UseEnvironment({"PATH=" + (dir_ / "p1") + ":" + (dir_ / "p2")});
  EXPECT_FALSE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, "drello.cfg");
  UseEnvironment({});
  EXPECT_FALSE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, "drello.cfg");
  Put("bin");
  EXPECT_TRUE(SearchFile("drello.cfg", &path));  // no variables: still the program's directory
}

TEST_F(SearchFileTest, DirectoriesAndUnreadableFilesAreSkipped) {
  // Three false hits lie ahead of p2: two directories with the file's name and a file of mode 0.
  dir_.MakeDir("cwd/drello.cfg");
  dir_.MakeDir("bin/drello.cfg");
  dir_.WriteFile("p1/drello.cfg", "x");
  Put("p2");
  chmod((dir_ / "p1/drello.cfg").c_str(), 0);
  dir_.OpenToAll();
  UseEnvironment({"PATH=" + (dir_ / "p1") + ":" + (dir_ / "p2")});
  testsupport::UnprivilegedScope user;
  if (!user.active()) GTEST_SKIP() << "cannot act as an ordinary user";
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, (dir_ / "p2") + "/drello.cfg");
}

TEST_F(SearchFileTest, AReadOnlyFileIsFound) {
  Put("p1");
  chmod((dir_ / "p1/drello.cfg").c_str(), 0444);
  dir_.OpenToAll();
  UseEnvironment({"PATH=" + (dir_ / "p1")});
  testsupport::UnprivilegedScope user;
  if (!user.active()) GTEST_SKIP() << "cannot act as an ordinary user";
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, (dir_ / "p1") + "/drello.cfg");
}

TEST_F(SearchFileTest, AnEmptyNameIsNeverFound) {
  Put("cwd");
  UseEnvironment({"PATH=" + (dir_ / "p1")});
  std::string path = "x";
  EXPECT_FALSE(SearchFile("", &path));
  EXPECT_EQ(path, "");
}

TEST_F(SearchFileTest, ABlockWithoutItsEndFindsOnlyTheCurrentDirectory) {
  Put("p1");
  fakes::UseEnvironmentBlock("PATH=" + (dir_ / "p1"));  // no double zero
  std::string path;
  EXPECT_FALSE(SearchFile("drello.cfg", &path));
  Put("cwd");
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, "drello.cfg");
}

TEST_F(SearchFileTest, AProgramInADeepFolderIsFoundBeside) {
  std::string deep = "bin/" + std::string(120, 'd');
  Put(deep);
  // The length 4 is given because the literal starts with a zero: two zeros for no variables, then
  // the count 1 in two bytes.
  std::string block = std::string("\0\0\1\0", 4) + (dir_ / (deep + "/ARTSEND")) + '\0';
  fakes::UseEnvironmentBlock(block);
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, dir_ / (deep + "/drello.cfg"));
}

TEST_F(SearchFileTest, AProgramPathWithoutItsZeroIsPassedOver) {
  Put("bin");
  Put("p1");
  // The first zero ends the PATH value, the second the variables. bin comes before PATH in the
  // search, so p1 as the result shows that the unended program path was not used.
  std::string block = "PATH=" + (dir_ / "p1") + std::string("\0\0\1\0", 4) + ProgramPath();
  fakes::UseEnvironmentBlock(block);
  std::string path;
  EXPECT_TRUE(SearchFile("drello.cfg", &path));
  EXPECT_EQ(path, (dir_ / "p1") + "/drello.cfg");
}

TEST_F(SearchFileTest, TheRealEnvironmentEndsWithThisProgramsPath) {
  const std::string& block = real_block_;
  size_t end = block.find(std::string("\0\0", 2));
  ASSERT_NE(end, std::string::npos);
  // Skips the double zero and the two bytes of the count.
  std::string program = block.substr(end + 4);
  program = program.substr(0, program.find('\0'));
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.find('\\'), std::string::npos) << program;
  // Ties the test to the name of its executable: built under another name, it fails here.
  EXPECT_EQ(program.substr(program.rfind('/') + 1), "common_test");
}

}  // namespace

}  // namespace common
