// joblist on a terminal: the listing's rows and colours, and text from job
// description files that cannot drive the terminal.
#include <gtest/gtest.h>

#include "support/joblist_site.h"
#include "termtest.h"

namespace queue {

namespace {

using joblist_test::Site;

// Runs the listing of the sample site on an 80 x 25 terminal.
void RunListing(termtest::Terminal* t, const Site& site) {
  ASSERT_TRUE(t->Start({testsupport::ProgramPath("joblist")}, {"DRELLO=" + site.root()}, site.root()));
  ASSERT_TRUE(t->WaitExit());
  ASSERT_EQ(t->exit_code(), 0);
}

// The rows after the banner (rows 0 to 3), as far as the listing goes.
std::vector<std::string> ListingRows(const termtest::Terminal& t, size_t count) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < count; ++i) rows.push_back(t.Row(static_cast<int>(i) + 4));
  return rows;
}

// PC colour of every cell from column `from` up to (not including) `to`.
void ExpectColour(const termtest::Terminal& t, int row, int from, int to, int colour, const char* what) {
  for (int col = from; col < to; ++col)
    EXPECT_EQ(termtest::PcColor(t.At(row, col).fg), colour) << what << " at row " << row << ", column " << col;
}

// The number of cells a row's text takes (its UTF-8 characters).
int Width(const std::string& row) {
  int width = 0;
  for (char c : row)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

int FindRow(const termtest::Terminal& t, const std::string& start) {
  for (int row = 0; row < t.rows(); ++row)
    if (t.Row(row).rfind(start, 0) == 0) return row;
  ADD_FAILURE() << "no row starting with " << start << " in\n" << t.Screen();
  return 0;
}

TEST(JoblistTerminalTest, ListingRowsAndColours) {
  Site site;
  joblist_test::MakeListingSite(site);
  termtest::Terminal t;
  RunListing(&t, site);

  // The terminal trims trailing blanks.
  std::vector<std::string> expected = joblist_test::ListingLines();
  for (std::string& line : expected)
    while (!line.empty() && line.back() == ' ') line.pop_back();
  EXPECT_EQ(joblist_test::SortJobLines(ListingRows(t, expected.size())), expected) << t.Screen();

  for (const char* header : {"ferret:", "gnu:", "yak:", "emu:", "hen:", "cat:"}) {
    int row = FindRow(t, header);
    ExpectColour(t, row, 0, static_cast<int>(std::string(header).size()), 14, header);
  }
  // Number and two blanks in light magenta, requestor, size and date in
  // white up to the blank after the minute, the command in light cyan.
  struct Job {
    const char* start;
    int command_column;
  } jobs[] = {
      {"0042", 36}, {"0043", 41}, {"0044", 36}, {"0045", 36}, {"0046", 37}, {"0047", 36}, {"0048", 36},
  };
  for (const Job& job : jobs) {
    int row = FindRow(t, job.start);
    int end = Width(t.Row(row));
    ExpectColour(t, row, 0, 6, 13, job.start);
    ExpectColour(t, row, 6, job.command_column, 15, job.start);
    ExpectColour(t, row, job.command_column, end, 11, job.start);
  }
}

TEST(JoblistTerminalTest, EscapeInACommandIsDrawnNotSent) {
  Site site;
  joblist_test::MakeListingSite(site);  // job 0048's command holds ESC [7m
  termtest::Terminal t;
  RunListing(&t, site);
  EXPECT_EQ(t.RawOutput().find("\x1b[7mEVIL"), std::string::npos);
  EXPECT_NE(t.RawOutput().find("show\u2190[7mEVIL"), std::string::npos);
  int row = FindRow(t, "0048");
  EXPECT_EQ(t.Row(row), "0048  joe           3  FEB 29 12:00 show\u2190[7mEVIL");
  for (int col = 36; col < Width(t.Row(row)); ++col) {
    EXPECT_FALSE(t.At(row, col).reverse) << "column " << col;
    EXPECT_EQ(termtest::PcColor(t.At(row, col).fg), 11) << "column " << col;
  }
}

}  // namespace

namespace {

TEST(JoblistTerminalTest, ControlBytesInARequestorAndCommandAreDrawnAsGlyphs) {
  Site site;
  site.WriteSystems("ferret Any HAYES 2400 ATDT5551234 ogin: marmot\n");
  site.Queue("ferret/a0042.c", "S D.ferreta0042\n");
  site.QueueSized("ferret/a0042.d", 5);
  // Backspaces would move back over the job number, BEL would ring.
  site.Queue("marmot/a0042.b", "R \b\b\b\bjoe\a\nC rm\x7f\bx\n");
  site.SetTime("spool/uucp/marmot/a0042.b", 2024, 9, 20, 14, 5);
  termtest::Terminal t;
  RunListing(&t, site);
  int row = FindRow(t, "0042");
  EXPECT_EQ(t.Row(row), "0042  \u25d8\u25d8\u25d8\u25d8joe\u2022      5  SEP 20 14:05 rm\u2302\u25d8x");
  for (char control : {'\a', '\b', '\x7f'})
    EXPECT_EQ(t.RawOutput().find(control), std::string::npos) << static_cast<int>(control);
}

}  // namespace

}  // namespace queue
