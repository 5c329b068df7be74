// The local date and time of day, as DOS gives them.
#pragma once

namespace platform {

struct DosTime {
  int hour, minute, second, hundredths;
};
struct DosDate {
  int year, month, day, day_of_week;  // day_of_week 0 = Sunday
};

// The date and the time of one reading of the clock, with the local time
// zone's offset east of UTC.
struct DosMoment {
  DosDate date;
  DosTime time;
  long utc_offset_seconds;
};
DosMoment GetMoment();

// Seconds since 1970-01-01 00:00 UTC.
long long EpochSeconds();

// Milliseconds of a clock that only goes forward: the clock the waits
// (Delay, a wait for a key or for the serial line) go by.
long long MonotonicMs();

}  // namespace platform
