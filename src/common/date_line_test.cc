#include "common/date_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include "fakes/platform_fakes.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace common {

namespace {

TEST(DateZone, KeepsAMailZoneAndOtherwiseGivesTheLocalOffset) {
  struct Case {
    std::string tz;
    long offset;
    std::string zone;
  } cases[] = {
      {"EST", -18000, "EST"},
      {"EST", 3600, "EST"},  // the name wins over the offset
      {"UT", 0, "UT"},
      {"GMT", 0, "GMT"},
      {"PDT", -25200, "PDT"},
      {"+0530", 19800, "+0530"},
      {"-0800", -28800, "-0800"},
      {"EST5EDT", -14400, "-0400"},  // a POSIX zone rule is not a mail zone
      {"", 3600, "+0100"},
      {"", 0, "+0000"},
      {"UTC", 0, "+0000"},
      {"MEZ", 3600, "+0100"},
      {"Europe/Berlin", 7200, "+0200"},
      {":Europe/Berlin", 3600, "+0100"},
      {"+05:30", 19800, "+0530"},
      {"+0575", 3600, "+0100"},  // minutes above 59
      {"+01000", 3600, "+0100"},
      {"0100", 3600, "+0100"},
      {"EST ", -18000, "-0500"},
      {"", -12600, "-0330"},
      {"", -1800, "-0030"},  // under an hour west keeps its sign
      {"", 20700, "+0545"},
      {"", 50400, "+1400"},
      {"", -39600, "-1100"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateZone(c.tz, c.offset), c.zone) << "TZ=" << c.tz << " " << c.offset;
}

// Runs each test with a TZ of its choice and the clock set to a local
// moment; puts TZ and the real clock back afterwards.
class DateLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
  }
  void TearDown() override {
    fakes::SetClock(-1);
    if (saved_tz_)
      setenv("TZ", saved_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  static void SetTz(const char* tz) {
    if (tz)
      setenv("TZ", tz, 1);
    else
      unsetenv("TZ");
    tzset();
  }

  // Sets the clock to the local time given, in the zone in force.
  static void SetLocalClock(int year, int month, int day, int hour, int minute, int second) {
    fakes::SetClock(static_cast<long long>(testsupport::LocalTime(year, month, day, hour, minute, second)));
  }

  std::optional<std::string> saved_tz_;
};

// The date line of a local moment under a TZ: a mail zone name is kept, a
// zone rule or a name of its own gives the numeric offset of that moment;
// small fields have a leading zero, years from 2000 keep four digits.
TEST_F(DateLineTest, LineOfALocalMomentUnderATz) {
  struct Case {
    const char* tz;
    int year, month, day, hour, minute, second;
    const char* line;
  } cases[] = {
      {"EST", 1990, 9, 20, 14, 5, 9, "Thu, 20 Sep 1990 14:05:09 EST"},
      {"EST5EDT,M3.2.0,M11.1.0", 1990, 9, 20, 14, 5, 9, "Thu, 20 Sep 1990 14:05:09 -0400"},
      {"EST5EDT,M3.2.0,M11.1.0", 1990, 12, 20, 14, 5, 9, "Thu, 20 Dec 1990 14:05:09 -0500"},
      {"<+0530>-5:30", 1990, 9, 20, 14, 5, 9, "Thu, 20 Sep 1990 14:05:09 +0530"},
      {"UTC0", 1990, 9, 20, 14, 5, 9, "Thu, 20 Sep 1990 14:05:09 +0000"},
      {"GMT0", 1991, 3, 1, 9, 3, 7, "Fri, 01 Mar 1991 09:03:07 +0000"},
      {"GMT0", 1990, 1, 7, 0, 0, 0, "Sun, 07 Jan 1990 00:00:00 +0000"},
      {"EST", 2000, 1, 1, 0, 0, 0, "Sat, 01 Jan 2000 00:00:00 EST"},
      {"EST", 2038, 12, 31, 23, 59, 59, "Fri, 31 Dec 2038 23:59:59 EST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("TZ=") + c.tz + " " + c.line);
    SetTz(c.tz);
    SetLocalClock(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(DateLine(), c.line);
  }
}

TEST_F(DateLineTest, WithoutTzTheZoneIsTheLocalOffset) {
  SetTz(nullptr);
  SetLocalClock(1990, 9, 20, 14, 5, 9);
  std::string line = DateLine();
  EXPECT_TRUE(std::regex_match(line, std::regex("Thu, 20 Sep 1990 14:05:09 [+-][0-9]{4}"))) << line;
}

TEST_F(DateLineTest, EveryDayAndMonthName) {
  SetTz("UTC0");
  const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int i = 0; i < 7; ++i) {  // 16 to 22 September 1990, a Sunday to a Saturday
    SetLocalClock(1990, 9, 16 + i, 12, 0, 0);
    EXPECT_EQ(DateLine().substr(0, 8), std::string(days[i]) + ", " + std::to_string(16 + i) + " ");
  }
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) {
    SetLocalClock(1990, m, 15, 12, 0, 0);
    EXPECT_EQ(DateLine().substr(5, 12), "15 " + std::string(months[m - 1]) + " 1990 ");
  }
}

}  // namespace

}  // namespace common
