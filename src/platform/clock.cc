/*
 * Splits one microsecond reading of the host clock into local date, time and zone offset, and also
 * gives whole seconds and monotonic milliseconds.
 */
#include "platform/clock.h"

#include <ctime>

#include "platform/host.h"

namespace platform {

namespace {

void Now(struct tm* tm, int* hundredths) {
  long long us = host::EpochMicroseconds();
  time_t t = static_cast<time_t>(us / 1000000);
  *hundredths = static_cast<int>(us % 1000000 / 10000);
  localtime_r(&t, tm);
}

}  // namespace

DosMoment GetMoment() {
  struct tm tm;
  int hundredths;
  Now(&tm, &hundredths);
  return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday},
          {tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths},
          tm.tm_gmtoff};
}

long long EpochSeconds() { return host::EpochMicroseconds() / 1000000; }

long long MonotonicMs() { return host::MonotonicMs(); }

}  // namespace platform
