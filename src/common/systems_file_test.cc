#include "common/systems_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "support/test_support.h"

namespace common {

namespace {

using testsupport::TempDir;

struct LineCase {
  const char* line;
  SystemsEntry want;
};

TEST(SystemsFile, FieldsAreSplitAtSingleBlanks) {
  const LineCase cases[] = {
      {"foo Any HAYES 2400 ATDT5551234 ogin: uucp",
       {"foo", "Any", "HAYES", "2400", "ATDT5551234", "ogin: uucp"}},
      // Two blanks make an empty field and move the rest one place on.
      {"foo Any  HAYES 2400 ATDT1", {"foo", "Any", "", "HAYES", "2400", "ATDT1"}},
      // Five fields: the dial string is empty and the fifth word is the chat.
      {"foo Any DIRECT 9600 ogin:", {"foo", "Any", "DIRECT", "9600", "", "ogin:"}},
      // Tabs are ordinary characters; a trailing blank ends the last field.
      {"a\tb c d e f ", {"a\tb", "c", "d", "e", "f", ""}},
      {"foo Any", {"foo", "", "", "", "", "Any"}},
      // A line of one word still names its system.
      {"lonely", {"lonely", "", "", "", "", ""}},
      {" lead x", {"", "lead", "", "", "", "x"}},
  };
  for (const LineCase& c : cases) {
    SystemsEntry got = ParseSystemsLine(c.line);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(got.name, c.want.name);
    EXPECT_EQ(got.second, c.want.second);
    EXPECT_EQ(got.device, c.want.device);
    EXPECT_EQ(got.speed, c.want.speed);
    EXPECT_EQ(got.dial, c.want.dial);
    EXPECT_EQ(got.chat, c.want.chat);
  }
}

TEST(SystemsFile, TakeFieldLeavesTheRestWholeWhenNoBlankIsLeft) {
  std::string_view rest = "ogin: uucp word: secret";
  EXPECT_EQ(TakeSystemsField(&rest), "ogin:");
  EXPECT_EQ(rest, "uucp word: secret");
  rest = "last";
  EXPECT_EQ(TakeSystemsField(&rest), "");
  EXPECT_EQ(rest, "last");
}

// The file is read with any line end; comments and empty lines name nothing.
TEST(SystemsFile, ReadsEverySystemLineWhateverTheLineEnds) {
  const char* layouts[] = {"\r\n", "\n", "\r"};
  for (const char* end : layouts) {
    TempDir dir;
    std::string text = std::string("# neighbours") + end + "alpha Any HAYES 2400 ATDT1 ogin: a" + end +
                       end + "#beta Any DIRECT 9600" + end + "gamma Any DIRECT 9600 x y" + end +
                       "delta Never ACU 300 ATD2";  // no line end at the end
    dir.WriteFile("L.sys", text);
    SystemsFile file(dir / "L.sys");
    ASSERT_EQ(file.TryOpen(), 0);
    std::vector<std::string> names;
    SystemsEntry entry;
    while (file.Next(&entry)) names.push_back(entry.name + "|" + entry.dial + "|" + entry.chat);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha|ATDT1|ogin: a", "gamma|x|y", "delta||ATD2"}))
        << "line end " << static_cast<int>(end[0]) << " " << static_cast<int>(end[1]);
  }
}

// A line is read whole: a chat script with a 400-character password keeps
// every character of it.
TEST(SystemsFile, LongLinesAreReadWhole) {
  TempDir dir;
  std::string password(400, 'p');
  dir.WriteFile("L.sys", "ferret Any HAYES 19200 ATDT1 ogin: marmots ssword: " + password + "\ngnu Any DIRECT 9600 x\n");
  SystemsFile file(dir / "L.sys");
  ASSERT_TRUE(file.Open());
  SystemsEntry entry;
  ASSERT_TRUE(file.Next(&entry));
  EXPECT_EQ(entry.chat, "ogin: marmots ssword: " + password);
  ASSERT_TRUE(file.Next(&entry));
  EXPECT_EQ(entry.name, "gnu");
  EXPECT_FALSE(file.Next(&entry));
}

// A file that is not there is the caller's to report: its code, no line.
TEST(SystemsFile, AMissingFileGivesItsCode) {
  TempDir dir;
  SystemsFile file(dir / "L.sys");
  EXPECT_EQ(file.path(), dir / "L.sys");
  EXPECT_EQ(file.TryOpen(), platform::kFileNotFound);
}

}  // namespace

}  // namespace common
