#pragma once
// Date-time values: days counted from 1899-12-30 00:00 (day 0) as a double,
// the fraction being the time of day. The day is the value rounded down, so
// a value always equals its day plus its time of day.

#include <cstdint>

namespace vok {

struct DateTimeParts {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Refuses years outside 1..9999, days outside the month (Gregorian calendar),
// hours outside 0..23, minutes and seconds outside 0..59.
bool TryEncodeDateTime(const DateTimeParts& parts, double& value);
// Refuses values outside the years 1..9999 and values that are no number.
bool TryDecodeDateTime(double value, DateTimeParts& parts);

}  // namespace vok
