#include "platform/exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "fakes/platform_fakes.h"
#include "platform/dos_error.h"
#include "platform/screen.h"
#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// Drive E: holds small programs: Exit.sh ends with its first argument as
// exit code, Args.sh writes its arguments one a line to args.txt, Kill.sh
// ends by SIGTERM, NoExec.sh is not executable and garbage is executable but
// no program.
class ExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Script("Exit.sh", "#!/bin/sh\nexit \"$1\"\n", 0755);
    Script("Args.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/args.txt\"\n",
           0755);
    Script("Kill.sh", "#!/bin/sh\nkill -TERM $$\n", 0755);
    Script("NoExec.sh", "#!/bin/sh\nexit 0\n", 0644);
    Script("garbage", "this is no program\n", 0755);
  }
  void Script(const std::string& name, const std::string& text, mode_t mode) {
    dir_.WriteFile(name, text);
    chmod((dir_ / name).c_str(), mode);
  }
  TempDir dir_;
  ScopedEnv drive_{"DRELLO_DRIVE_E", dir_.path().c_str()};
};

TEST_F(ExecTest, RunsAProgramAndGivesItsExitStatus) {
  struct Case {
    const char* path;
    const char* tail;
    int status;
  } cases[] = {
      {"/bin/true", "", 0},
      {"/bin/false", "", 1},
      {"E:\\Exit.sh", "3", 3},
      {"E:\\EXIT.SH", "  42  ", 42},  // found in another case; blanks around the tail
      {"E:Kill.sh", "", 128 + 15},    // ended by a signal
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(ExecProgram(c.path, c.tail, &status), kOk) << c.path;
    EXPECT_EQ(status, c.status) << c.path;
  }
}

TEST_F(ExecTest, SplitsTheTailAtBlanksWithoutQuoting) {
  int status = -1;
  ASSERT_EQ(ExecProgram("E:\\args.sh", "one  two \"three four\" $HOME", &status), kOk);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir_.ReadFile("args.txt"), "[one]\n[two]\n[\"three]\n[four\"]\n[$HOME]\n");
}

TEST_F(ExecTest, ReportsWhyAProgramCouldNotRun) {
  struct Case {
    const char* path;
    int code;
  } cases[] = {
      {"E:\\missing", kFileNotFound},
      {"E:\\nofolder\\missing", kPathNotFound},
      {"E:\\Exit.sh\\missing", kPathNotFound},  // a file where a folder should be
      {"E:\\NoExec.sh", kAccessDenied},
      {"E:\\", kAccessDenied},  // a directory
      {"E:\\garbage", kInvalidFormat},
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(ExecProgram(c.path, "", &status), c.code) << c.path;
    EXPECT_EQ(status, 0) << c.path;
  }
}

TEST_F(ExecTest, HandsOverArgumentsAsGiven) {
  int status = -1;
  ASSERT_EQ(ExecProgramArgs("E:\\args.sh", {"one two", "\"three\"", ""}, &status), kOk);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir_.ReadFile("args.txt"), "[one two]\n[\"three\"]\n[]\n");
  // An argument beyond what the system takes is DOS's "invalid environment".
  EXPECT_EQ(ExecProgramArgs("E:\\args.sh", {std::string(256 * 1024, 'x')}, &status), kInvalidEnvironment);
}

// A child may leave the terminal in other colours (an editor resets them
// when it ends): the first text after it sends its colours again, even the
// ones last sent before the child.
TEST_F(ExecTest, ColoursAreSentAgainAfterTheChild) {
  std::string out;
  fakes::CaptureScreenOutput(&out, true);
  TextColor(10);
  Write("before");
  int status = -1;
  EXPECT_EQ(ExecProgram("/bin/true", "", &status), kOk);
  Write("after");
  FlushScreen();
  fakes::CaptureScreenOutput(nullptr);
  EXPECT_EQ(out, "\x1b[0;92;40mbefore\x1b[0;92;40mafter");
}

}  // namespace
}  // namespace platform
