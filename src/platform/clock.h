// The local date and time of day, as DOS gives them.
#pragma once

namespace platform {

struct DosTime {
  int hour, minute, second, hundredths;
};
struct DosDate {
  int year, month, day, day_of_week;  // day_of_week 0 = Sunday
};

DosTime GetTime();
DosDate GetDate();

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

// For tests: the clock reads this moment (seconds since the epoch, shown in
// local time) instead of the real one; a negative value puts the real clock back.
void SetClockForTest(long long epoch_seconds);

}  // namespace platform
