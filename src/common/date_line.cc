/*
 * Builds the text of a date header from a clock reading and the TZ variable. DateLine lays out
 * day, date and time, then hands TZ and the moment's offset to DateZone, which returns an accepted
 * zone unchanged and otherwise writes the offset as sign, hours and minutes. No state is kept
 * between calls.
 */
#include "common/date_line.h"

#include <ctime>

#include "common/text.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace common {

namespace {

bool IsZoneName(const std::string& tz) {
  static const char* const kNames[] = {"UT", "GMT", "EST", "EDT", "CST", "CDT",
                                       "MST", "MDT", "PST", "PDT"};
  for (const char* name : kNames)
    if (tz == name) return true;
  return false;
}

bool IsNumericZone(const std::string& tz) {
  // The length is tested first, so the indexing here and below stays inside the string.
  if (tz.size() != 5 || (tz[0] != '+' && tz[0] != '-')) return false;
  for (size_t i = 1; i < 5; ++i)
    if (tz[i] < '0' || tz[i] > '9') return false;
  return (tz[3] - '0') < 6;  // minutes below 60
}

std::string TwoDigits(int n) { return PadLeftWith(IntToText(n), '0', 2); }

}  // namespace

std::string DateZone(const std::string& tz, long offset_seconds) {
  if (IsZoneName(tz) || IsNumericZone(tz)) return tz;
  long minutes = offset_seconds / 60;
  // The sign is taken before the value is made positive: -1800 seconds is -30 minutes, whose hour
  // part is 0, and the result must still be "-0030".
  char sign = minutes < 0 ? '-' : '+';
  if (minutes < 0) minutes = -minutes;
  return std::string(1, sign) + TwoDigits(static_cast<int>(minutes / 60)) +
         TwoDigits(static_cast<int>(minutes % 60));
}

std::string DateLine() {
  static const char* const kDays[] = {"Sun, ", "Mon, ", "Tue, ", "Wed, ", "Thu, ", "Fri, ", "Sat, "};
  static const char* const kMonths[] = {" Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                                        " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec "};
  // Date and time come from one reading of the clock, so a call at midnight
  // cannot join the time of one day to the date of the next.
  platform::DosMoment now = platform::GetMoment();
  return std::string(kDays[now.date.day_of_week]) + TwoDigits(now.date.day) +
         kMonths[now.date.month - 1] + IntToText(now.date.year) + " " + TwoDigits(now.time.hour) +
         ":" + TwoDigits(now.time.minute) + ":" + TwoDigits(now.time.second) + " " +
         DateZone(platform::GetEnv("TZ"), now.utc_offset_seconds);
}

}  // namespace common
