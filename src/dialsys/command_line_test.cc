/*
 * Checks command-line parsing against a table, and the order in which transfer programs are looked
 * up. The parsing test compares the whole tail string, so option order, blanks and the debug
 * suffix are checked together. The lookup test puts small files in a temporary folder and points
 * the working folder and PATH into it.
 */
#include "dialsys/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dialsys/dial_run.h"
#include "support/test_support.h"

namespace dialsys {

namespace {

using testsupport::ScopedCwd;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// The tail uucico gets, built as the run builds it.
std::string UucicoTail(const DialSettings& s) {
  // The blank before the debug option stays even when DebugOption returns nothing, so "foo" alone
  // gives "-sfoo " with a trailing blank.
  return "-s" + s.system + s.transfer_options + " " + DebugOption(s.debug_level);
}

TEST(DialArguments, Table) {
  struct Case {
    std::vector<std::string> args;
    bool usage;
    const char* tail;  // for uucico, when not usage
    bool run_uuxqt;
    int16_t debug;
  } cases[] = {
      {{"-X3", "-P", "-fdbg.log", "foo"}, false, "-sfoo -p -fdbg.log -x3", true, 3},
      {{"foo"}, false, "-sfoo ", true, 0},
      {{"-x0", "foo"}, false, "-sfoo ", true, 0},
      {{"-x-1", "foo"}, false, "-sfoo -x65535", true, -1},
      {{"-e", "foo"}, false, "-sfoo ", false, 0},
      // Only the options dialsys knows: another, or a lone "-", is a usage
      // error rather than ignored.
      {{"-q", "foo"}, true, "", true, 0},
      {{"foo", "-Z"}, true, "", true, 0},
      {{"foo", "-h", "-lttyS1"}, false, "-sfoo -h -lttyS1 ", true, 0},
      {{"FooBarBaz1"}, false, "-sFooBarBa ", true, 0},
      {{"-", "foo"}, true, "", true, 0},
      {{}, true, "", true, 0},
      {{"-x", "foo"}, true, "", true, 0},
      {{"-xabc", "foo"}, true, "", true, 0},
      {{"foo", "bar"}, true, "", true, 0},
      {{"-p"}, true, "", true, 0},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    DialSettings s = ParseDialArguments(c.args);
    EXPECT_EQ(s.usage, c.usage);
    // After a usage error the other fields are not compared: {"foo", "-Z"} has already stored its
    // system name when parsing stops.
    if (c.usage) continue;
    EXPECT_EQ(UucicoTail(s), c.tail);
    EXPECT_EQ(s.run_uuxqt, c.run_uuxqt);
    EXPECT_EQ(s.debug_level, c.debug);
  }
}

void MakeProgram(const TempDir& dir, const std::string& name) {
  dir.WriteFile(name, "#!/bin/sh\n");
  chmod((dir / name).c_str(), 0755);
}

TEST(TransferPrograms, CurrentFolderThenPathThenUsrSbin) {
  TempDir dir;
  dir.MakeDir("work");
  dir.MakeDir("bin");
  ScopedCwd cwd(dir / "work");
  ScopedEnv path("PATH", (dir / "bin").c_str());
  // The host name is made up because the search ends in the real /usr/sbin, which the test does
  // not control.
  EXPECT_EQ(TransferProgramPath("nothere.exe", "nothere-at-all"), "");
  MakeProgram(dir, "bin/uucico");
  EXPECT_EQ(TransferProgramPath("uucico.exe", "uucico"), dir / "bin/uucico");
  MakeProgram(dir, "work/UUCICO.EXE");
  // The copy in bin still exists, so this shows that the current folder wins. The lookup ignores
  // case and returns the name as it is on disk.
  EXPECT_EQ(TransferProgramPath("uucico.exe", "uucico"), "./UUCICO.EXE");
  // A file that may not be run is passed over.
  dir.WriteFile("bin/uuxqt", "not a program");
  // Only a result inside the temporary folder is ruled out, because the machine may have its own
  // uuxqt in /usr/sbin.
  EXPECT_EQ(TransferProgramPath("uuxqt.exe", "uuxqt").find(dir.path()), std::string::npos);
}

}  // namespace

}  // namespace dialsys
