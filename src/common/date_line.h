// The text of an article's Date header.
#pragma once

#include <string>

namespace common {

// "Thu, 20 Sep 1990 14:05:09 EST": day name, day, month, four-digit year,
// time and zone. The zone is TZ when it is a zone that news and mail
// servers accept (UT, GMT, the US zone names, or +hhmm / -hhmm), and
// otherwise the numeric offset of the local time zone (+0100).
std::string DateLine();

// The zone text for a TZ value and the local offset east of UTC in seconds.
std::string DateZone(const std::string& tz, long offset_seconds);

}  // namespace common
