/*
 * Tests the DOS wildcard search at three levels: pattern matching on plain strings, packing of
 * dates and times, and whole searches over a real scratch folder. The search tests share a fixture
 * that fills the folder and makes it drive E:, so they pass DOS paths and exercise path
 * translation and letter case as well. Most listings go through FindAll, which runs a search to
 * its end and checks how it ended. Tests that need a record's details or an error code call
 * FindFirst themselves.
 */
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos_error.h"
#include "support/test_support.h"

namespace platform {
namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;
using Names = std::vector<std::string>;

TEST(MatchesDosPatternTest, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"a0042.c", "*.C", true},
      {"A0042.C", "*.c", true},
      {"a0042.cx", "*.C", false},
      {"a0042", "*.C", false},
      {"c.c", "*.C", true},
      {"a0042.c", "A????.?", true},
      {"b0042.c", "A????.?", false},
      {"a00421.c", "A????.?", false},
      {"a0042.cx", "A????.?", false},
      {"D.hostX0042", "d.host*", true},
      {"D.hostX0042", "D.????X*", true},
      {"D.hostX0042", "D.????Y*", false},
      {"a0042.c", "*", true},
      {"noext", "*", true},
      {"a0042.c", "*.*", true},
      {"noext", "*.*", true},
      {"noext", "*.", true},
      {"a0042.c", "*.", false},
      {"noext", "NOEXT", true},
      {"noext", "noex?", true},
      {"noext", "noex", false},
      {"a.b.c", "*.c", true},  // the extension follows the last dot
      {"a.b.c", "*.b", false},
      {".profile", "*.profile", false},  // a leading dot starts no extension
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " vs " << c.pattern;
}

// The packed fields of DOS date and time.
struct Unpacked {
  int year, month, day, hour, minute, second;
};
Unpacked Unpack(uint16_t date, uint16_t time) {
  // Reverses the packing. 1995-12-31 packs to 15 << 9 | 12 << 5 | 31 = 8095, and the shifts and
  // masks give back 15, 12 and 31. The seconds field holds half the seconds, hence the doubling.
  return {1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2};
}


TEST(PackDateTimeTest, PacksLocalTimeWithTwoSecondSteps) {
  struct Case {
    int year, month, day, hour, minute, second;
  } cases[] = {{1995, 12, 31, 23, 59, 59}, {2024, 2, 29, 0, 0, 0}, {1980, 1, 1, 12, 30, 1}};
  for (const Case& c : cases) {
    uint16_t date, time;
    PackDateTime(testsupport::LocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second), &date, &time);
    Unpacked u = Unpack(date, time);
    EXPECT_EQ(u.year, c.year);
    EXPECT_EQ(u.month, c.month);
    EXPECT_EQ(u.day, c.day);
    EXPECT_EQ(u.hour, c.hour);
    EXPECT_EQ(u.minute, c.minute);
    // An odd second is rounded down: 59 is stored as 29 and comes back as 58.
    EXPECT_EQ(u.second, c.second / 2 * 2);
  }
}

// Drive E: holds a0042.c (5 bytes), A0043.C, b0001.c, a0042.cx, readme, the
// directory adir.c and sub/x.c.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.WriteFile("a0042.c", "12345");
    dir_.WriteFile("A0043.C", "");
    dir_.WriteFile("b0001.c", "xy");
    dir_.WriteFile("a0042.cx", "");
    dir_.WriteFile("readme", "");
    dir_.MakeDir("adir.c");
    dir_.MakeDir("Sub");
    dir_.WriteFile("Sub/x.c", "");
  }

  // The names a whole search finds, in the order found; with the code that
  // ended it in *end.
  Names FindAll(const std::string& pattern, uint8_t attributes, bool with_info = true) {
    Names names;
    SearchRec rec;
    int code = FindFirst(pattern, attributes, &rec, with_info);
    while (code == kOk) {
      names.push_back(rec.name);
      code = FindNext(&rec);
    }
    // The loop also stops on an error, so this tells a finished search from a broken one.
    EXPECT_EQ(code, kNoMoreFiles) << pattern;
    // FindNext has closed the folder by now; asking again must repeat the end code and not touch
    // the closed stream.
    EXPECT_EQ(FindNext(&rec), kNoMoreFiles) << pattern;
    // readdir promises no order, so the names are sorted to compare them. The sort goes by byte
    // value, which puts A0043.C before a0042.c.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay declared before drive_, whose initializer reads its path; members are built in order
  // of declaration and destroyed in reverse.
  TempDir dir_;
  ScopedEnv drive_{"DRELLO_DRIVE_E", dir_.path().c_str()};
};

TEST_F(FindTest, ListsEachMatchingFileOnce) {
  // The two modes filter folders differently, by stat or by the entry type readdir gives, and must
  // list the same names.
  for (bool with_info : {true, false}) {
    // The mask is 0x3F without 0x10, that is 0x2F, so adir.c matches the pattern but is left out.
    EXPECT_EQ(FindAll("E:\\*.C", kAttrAnyFile & ~kAttrDirectory, with_info),
              (Names{"A0043.C", "a0042.c", "b0001.c"}));
    EXPECT_EQ(FindAll("E:\\A????.?", kAttrArchive, with_info), (Names{"A0043.C", "a0042.c"}));
    EXPECT_EQ(FindAll("E:\\*.*", kAttrArchive, with_info),
              (Names{"A0043.C", "a0042.c", "a0042.cx", "b0001.c", "readme"}));
  }
}

TEST_F(FindTest, FindsDirectoriesOnlyWhenAsked) {
  EXPECT_EQ(FindAll("E:\\*.c", kAttrAnyFile), (Names{"A0043.C", "a0042.c", "adir.c", "b0001.c"}));
  EXPECT_EQ(FindAll("E:\\*.c", kAttrAnyFile, false), (Names{"A0043.C", "a0042.c", "adir.c", "b0001.c"}));
  SearchRec rec;
  ASSERT_EQ(FindFirst("E:\\ADIR.C", kAttrDirectory, &rec), kOk);
  EXPECT_EQ(rec.name, "adir.c");
  EXPECT_TRUE(rec.attr & kAttrDirectory);
  // The name exists but is an unwanted folder. Its parent is there, so the answer is "no more
  // files" and not "path not found".
  EXPECT_EQ(FindFirst("E:\\ADIR.C", kAttrArchive, &rec), kNoMoreFiles);
}

TEST_F(FindTest, GivesSizeAttributesDateAndTime) {
  // An even second, so the packed time loses nothing.
  time_t moment = testsupport::LocalTime(1996, 7, 14, 16, 20, 42);
  utimbuf times{moment, moment};
  ASSERT_EQ(utime((dir_ / "a0042.c").c_str(), &times), 0);
  // With no write bit left for anyone, the search must report the file as read-only.
  chmod((dir_ / "b0001.c").c_str(), 0444);
  uint16_t date, time;
  // The expected values come from the function the search itself uses; this test checks that the
  // file's own time reaches it, and the packing is tested above.
  PackDateTime(moment, &date, &time);

  SearchRec rec;
  std::map<std::string, std::tuple<int64_t, uint8_t, uint16_t, uint16_t>> seen;
  for (int code = FindFirst("E:\\*.c", kAttrAnyFile, &rec); code == kOk; code = FindNext(&rec))
    seen[rec.name] = {rec.size, rec.attr, rec.date, rec.time};
  // Stops here on a wrong count, since the lookups below would quietly insert an empty entry for a
  // missing name.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen["a0042.c"], std::make_tuple(int64_t{5}, uint8_t{kAttrArchive}, date, time));
  EXPECT_EQ(std::get<0>(seen["b0001.c"]), 2);
  EXPECT_EQ(std::get<1>(seen["b0001.c"]), kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(std::get<0>(seen["adir.c"]), 0);
  EXPECT_EQ(std::get<1>(seen["adir.c"]), kAttrDirectory);
}

TEST_F(FindTest, FindsAnExactNameGivenInAnotherCase) {
  SearchRec rec;
  // The name as written is not there, so the search falls back to the lookup without regard to
  // case and must report the name as the disk spells it.
  ASSERT_EQ(FindFirst("E:\\A0042.C", kAttrArchive, &rec), kOk);
  EXPECT_EQ(rec.name, "a0042.c");
  EXPECT_EQ(rec.size, 5);
  // A search for an exact name opens no folder, so there is nothing to go on with after its one
  // match.
  EXPECT_EQ(FindNext(&rec), kNoMoreFiles);
  ASSERT_EQ(FindFirst("E:\\SUB\\X.C", kAttrArchive, &rec), kOk);
  EXPECT_EQ(rec.name, "x.c");
}

TEST_F(FindTest, SearchesADirectoryGivenInAnotherCase) {
  EXPECT_EQ(FindAll("E:\\SUB\\*.*", kAttrArchive), Names{"x.c"});
  // Forward slashes must split the path just as backslashes do.
  EXPECT_EQ(FindAll("E:/sub/?.C", kAttrArchive), Names{"x.c"});
}

TEST_F(FindTest, ReportsNoMatchAndMissingDirectory) {
  struct Case {
    const char* pattern;
    int code;
  } cases[] = {
      {"E:\\*.zip", kNoMoreFiles},
      {"E:\\missing.c", kNoMoreFiles},
      {"E:\\Sub\\missing", kNoMoreFiles},
      {"E:\\nodir\\*.*", kPathNotFound},
      {"E:\\nodir\\a0042.c", kPathNotFound},
      {"E:\\readme\\*.*", kNotAFolder},  // a file where a directory belongs
      {"E:\\readme\\x.c", kNotAFolder},
      {"E:\\loop\\*.*", kLinkLoop},  // a link to itself
      {"E:\\loop\\a0042.c", kLinkLoop},
  };
  // The link names itself, so following it fails with ELOOP. It has to exist before the cases run.
  symlink("loop", (dir_ / "loop").c_str());
  for (const Case& c : cases) {
    // A fresh record for each case, so nothing carries over from the search before.
    SearchRec rec;
    EXPECT_EQ(FindFirst(c.pattern, kAttrAnyFile, &rec), c.code) << c.pattern;
  }
}

TEST_F(FindTest, ANewSearchOrFindCloseEndsTheLastOne) {
  SearchRec rec;
  ASSERT_EQ(FindFirst("E:\\*.c", kAttrArchive, &rec), kOk);
  FindClose(&rec);
  EXPECT_EQ(FindNext(&rec), kNoMoreFiles);
  ASSERT_EQ(FindFirst("E:\\*.c", kAttrArchive, &rec), kOk);
  // The first search is still open here. FindFirst must close its folder before it starts, and
  // only names from Sub may follow.
  ASSERT_EQ(FindFirst("E:\\Sub\\*.c", kAttrArchive, &rec), kOk);
  EXPECT_EQ(rec.name, "x.c");
  EXPECT_EQ(FindNext(&rec), kNoMoreFiles);
}

}  // namespace
}  // namespace platform
