#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

namespace platform {

namespace {

long long test_clock = -1;

void Now(struct tm* tm, int* hundredths) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  time_t t = tv.tv_sec;
  *hundredths = static_cast<int>(tv.tv_usec / 10000);
  if (test_clock >= 0) {
    t = static_cast<time_t>(test_clock);
    *hundredths = 0;
  }
  localtime_r(&t, tm);
}

}  // namespace

DosTime GetTime() {
  struct tm tm;
  int hundredths;
  Now(&tm, &hundredths);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths};
}

DosDate GetDate() {
  struct tm tm;
  int hundredths;
  Now(&tm, &hundredths);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

DosMoment GetMoment() {
  struct tm tm;
  int hundredths;
  Now(&tm, &hundredths);
  return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday},
          {tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths},
          tm.tm_gmtoff};
}

long long EpochSeconds() {
  if (test_clock >= 0) return test_clock;
  return static_cast<long long>(time(nullptr));
}

void SetClockForTest(long long epoch_seconds) { test_clock = epoch_seconds; }

}  // namespace platform
