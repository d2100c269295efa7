/*
 * Converts between calendar parts and day-count doubles through Qt's Julian day numbers. Encoding
 * checks the parts, then adds the millisecond of the day as a fraction of a day. Decoding rounds
 * to the nearest millisecond and splits the result back into parts. The QDateTime bridges go
 * through local time, and a value that cannot be decoded gives an invalid QDateTime.
 */
#include "date_time.h"

#include <QDateTime>
#include <cmath>

#include "vok_ini.h"

namespace vok {

namespace {

constexpr int64_t kMsecsPerDay = 86400000;
// Julian day number of 1899-12-30, day 0 of the date-time values.
constexpr int64_t kJulianDayZero = 2415019;
// Days of 0001-01-01 and of the day after 9999-12-31.
constexpr double kFirstDay = -693593;
constexpr double kEndDay = 2958466;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool TryEncodeDateTime(const DateTimeParts& p, double& value) {
  if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > DaysInMonth(p.year, p.month))
    return false;
  if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 ||
      p.millisecond < 0 || p.millisecond > 999)
    return false;
  // For 1900-01-01, Julian day 2415021 minus 2415019 gives day 2.
  const int64_t day = QDate(p.year, p.month, p.day).toJulianDay() - kJulianDayZero;
  const int64_t msecs = p.hour * 3600000LL + p.minute * 60000LL + p.second * 1000LL + p.millisecond;
  value = static_cast<double>(day) + static_cast<double>(msecs) / kMsecsPerDay;
  return true;
}

bool TryDecodeDateTime(double value, DateTimeParts& parts) {
  if (!std::isfinite(value) || value < kFirstDay || value >= kEndDay) return false;
  // Rounding before splitting sends a value within half a millisecond of midnight to 00:00:00.000
  // of the next day instead of a stray fraction.
  const int64_t msecs = std::llround(value * kMsecsPerDay);
  int64_t day = msecs / kMsecsPerDay;
  int64_t msecOfDay = msecs % kMsecsPerDay;
  // Integer division truncates toward zero, so a negative value must borrow a day: -0.25 gives
  // msecs -21600000, day 0 and remainder -21600000, corrected to day -1 at 18:00.
  if (msecOfDay < 0) {
    --day;
    msecOfDay += kMsecsPerDay;
  }
  const QDate date = QDate::fromJulianDay(kJulianDayZero + day);
  // A value just under the end can round up into the year 10000, which is refused here.
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return false;
  parts.year = date.year();
  parts.month = date.month();
  parts.day = date.day();
  parts.hour = static_cast<int>(msecOfDay / 3600000);
  parts.minute = static_cast<int>(msecOfDay / 60000 % 60);
  parts.second = static_cast<int>(msecOfDay / 1000 % 60);
  parts.millisecond = static_cast<int>(msecOfDay % 1000);
  return true;
}

double DateTimeFromQDateTime(const QDateTime& value) {
  const QDateTime local = value.toLocalTime();
  const QDate date = local.date();
  const QTime time = local.time();
  double result = 0;
  // A local date outside the years 1..9999 fails to encode and leaves the result at 0.
  TryEncodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(),
                     time.second(), time.msec()},
                    result);
  return result;
}

QDateTime QDateTimeFromDateTime(double value) {
  DateTimeParts p;
  if (!TryDecodeDateTime(value, p)) return QDateTime();
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}

double NowDateTime() { return DateTimeFromQDateTime(QDateTime::currentDateTime()); }

}  // namespace vok
