/*
 * Checks the text of the count columns and the whole summary as it appears on the screen. The
 * fixture builds L.sys and queue folders in a temporary folder and points the configuration there;
 * a test fills them with Systems and Queue, then compares what Run returns.
 */
#include "queue/spoolsum.h"

#include <gtest/gtest.h>

#include "common/config.h"
#include "common/paths.h"
#include "support/config_values.h"
#include "support/test_support.h"

namespace queue {

using common::Config;
using common::StartPaths;

namespace {

// Counts of three digits and more are not cut: "255 Cmds" takes eight characters, so what follows
// it moves right.
TEST(CountColumn, Widths) {
  struct Case {
    int count;
    const char* want;
  } cases[] = {
      {0, "---    "}, {1, " 1 Cmd "}, {2, " 2 Cmds"}, {12, "12 Cmds"}, {255, "255 Cmds"}, {1000, "1000 Cmds"},
  };
  for (const auto& c : cases) EXPECT_EQ(CountColumn(c.count, " Cmd ", " Cmds"), c.want) << c.count;
}

class SpoolSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("lib/uucp");
    dir_.MakeDir("spool/uucp");
    SetConfig(&Config::SPOOL, dir_ / "spool");
    SetConfig(&Config::LIBDIR, dir_ / "lib");
    StartPaths();
  }

  void Systems(const std::string& text) { dir_.WriteFile("lib/uucp/L.sys", text); }
  // With n above 1 each name gets its number in front to keep the files distinct: Queue("bar",
  // "a.C", 12) leaves 0a.C to 11a.C.
  void Queue(const std::string& system, const std::string& name, int n = 1) {
    dir_.MakeDir("spool/uucp/" + system);
    for (int i = 0; i < n; ++i) {
      std::string file = n == 1 ? name : std::to_string(i) + name;
      dir_.WriteFile("spool/uucp/" + system + "/" + file, "x");
    }
  }
  std::string Run() {
    SpoolSummary();
    return screen_.Text();
  }

  testsupport::TempDir dir_;
  testsupport::CapturedScreen screen_;
};

TEST_F(SpoolSummaryTest, OneLinePerNeighbourWithFiles) {
  Systems("# comment\r\n\r\nfoo Any HAYES 2400 x\r\nbar Any DIRECT 9600\r\nbaz Any HAYES\r\n");
  Queue("foo", "a0001.c");
  Queue("bar", "a.C", 12);   // either letter case counts
  Queue("bar", "x.X", 3);
  Queue("bar", "b.d", 4);    // data files are not counted
  dir_.MakeDir("spool/uucp/baz");  // empty: nothing written
  // The lines follow L.sys, not the alphabet: foo stays before bar.
  EXPECT_EQ(Run(),
            "foo       1 Cmd     ---        ---\n"
            "bar      12 Cmds     3 Xqts    ---\n");
}

TEST_F(SpoolSummaryTest, NamesSharingSevenCharactersCountOneDirectory) {
  // Linux-written L.sys with LF line ends reads the same.
  // Names are cut to 8 characters; a count of three digits widens its column.
  Systems("longnam1 x\nlongnam2toolong x\n");
  // The one folder longnam serves both neighbours, so its 300 files are shown twice.
  Queue("longnam", "q.c", 300);
  EXPECT_EQ(Run(),
            "longnam1 300 Cmds    ---        ---\n"
            "longnam2 300 Cmds    ---        ---\n");
}

TEST_F(SpoolSummaryTest, ALongTaylorNameIsKeptApartFromItsCount) {
  // A neighbour in Taylor's layout shows its whole name: one of nine
  // characters or more gets a blank before a count that has none of its own.
  struct Taylor {
    // Padding eightchr to nine characters already leaves a blank before "100 Cmds", so none is
    // added; ninechars and longsystemname2 need one before "12 Cmds" and "---".
    const char* name;
    int commands, executes;
  } systems[] = {{"ninechars", 12, 0}, {"longsystemname", 1, 0}, {"longsystemname2", 0, 2}, {"eightchr", 100, 0}};
  std::string lsys;
  for (const Taylor& t : systems) {
    lsys += std::string(t.name) + " x\n";
    // Made even for a neighbour without commands, because the presence of "C." is what makes Holds
    // choose Taylor's layout.
    dir_.MakeDir("spool/uucp/" + std::string(t.name) + "/C.");
    dir_.MakeDir("spool/uucp/" + std::string(t.name) + "/X.");
    for (int i = 0; i < t.commands; ++i)
      dir_.WriteFile("spool/uucp/" + std::string(t.name) + "/C./C.N" + std::to_string(i), "x");
    for (int i = 0; i < t.executes; ++i)
      dir_.WriteFile("spool/uucp/" + std::string(t.name) + "/X./X.N" + std::to_string(i), "x");
  }
  Systems(lsys);
  EXPECT_EQ(Run(),
            "ninechars 12 Cmds    ---        ---\n"
            "longsystemname 1 Cmd     ---        ---\n"
            "longsystemname2 ---         2 Xqts    ---\n"
            "eightchr 100 Cmds    ---        ---\n");
}

TEST_F(SpoolSummaryTest, NothingQueued) {
  Systems("foo x\nbar x\n");
  // The folder is not empty, but a data file counts as neither command nor execute, so the closing
  // message still appears.
  Queue("foo", "a0001.d");
  EXPECT_EQ(Run(), "No uucp jobs queued\n");
}

TEST_F(SpoolSummaryTest, MissingSystemsFile) {
  // Halt ends the process, so the summary runs in the death test's child process and only its exit
  // code is checked.
  EXPECT_EXIT(Run(), ::testing::ExitedWithCode(1), "");
}

}  // namespace

}  // namespace queue
