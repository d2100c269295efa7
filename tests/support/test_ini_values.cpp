/*
 * Checks the text-to-value conversions behind the settings file: 32-bit integers in decimal and
 * several hexadecimal spellings, lenient yes/no words, and date-times. Date-times are written as
 * fixed-position text and held as a day count since 1899-12-30, with the time as a fraction of a
 * day. Each table test runs every case under SCOPED_TRACE, so a failure names its input. The last
 * test ties that day count to QDateTime in local time.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <limits>
#include <optional>

#include "support/date_time.h"
#include "support/errors.h"
#include "support/ini_values.h"
#include "support/vok_ini.h"

namespace {

TEST(TryStrToInt, AcceptsDecimalAndHexadecimalForms) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  // Hexadecimal forms wrap to 32 bits instead of overflowing: $FFFFFFFF reads as -1 and -$FFFFFFFF
  // as 1, while $100000000 needs a ninth significant digit and fails. Leading spaces are accepted,
  // but a trailing space or a leading tab is not.
  const Case cases[] = {
      {"-15", -15},
      {"  42", 42},
      {"42 ", std::nullopt},
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"-$1F", -31},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"$80000000", std::numeric_limits<int32_t>::min()},
      {"$000000001F", 31},
      {"$100000000", std::nullopt},
      {"1e3", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"00x1F", std::nullopt},
      {"- 5", std::nullopt},
      {"\t5", std::nullopt},
      {"$G", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The sentinel is compared only on success, so a failing call may leave any value behind.
    int32_t value = 12345;
    const bool ok = vok::TryStrToInt(QString::fromLatin1(c.text), value);
    EXPECT_EQ(ok, c.expected.has_value());
    if (ok && c.expected) {
      EXPECT_EQ(value, *c.expected);
    }
  }
}

TEST(IniBoolFromText, ReadsLenientWords) {
  struct Case {
    QString text;
    std::optional<bool> expected;  // nullopt: the default
  };
  const Case cases[] = {
      {" YES ", true},
      {"On", true},
      {"y", true},
      {"TRUE", true},
      {"1", true},
      {"\t\r\nyes\x01", true},
      {"0", false},
      {"No", false},
      {"off", false},
      {"N", false},
      {"False", false},
      {"t", std::nullopt},
      {"2", std::nullopt},
      {"", std::nullopt},
      {"yes please", std::nullopt},
      {QString::fromUtf8("да"), std::nullopt},
      {QString::fromUtf8("ＹＥＳ"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Running each text with both defaults shows two things: recognised words ignore the default,
    // and every other text returns the default unchanged.
    for (const bool def : {false, true})
      EXPECT_EQ(vok::IniBoolFromText(c.text, def), c.expected.value_or(def));
  }
}

// 2024-03-07 is day 45358 after 1899-12-30.
constexpr double kMarch7 = 45358;
// A fraction of a day; At(9, 5, 2) is 32702 / 86400.
constexpr double At(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

TEST(IniDateTimeFromText, CutsFieldsByPosition) {
  constexpr double kDefault = -123.5;
  struct Case {
    const char* text;
    double expected;
  };
  // Fields are cut at fixed columns, so the ninth character may be a space or a T, and anything
  // after the seconds is ignored. The fields accept the integer forms above, so "2024 307" gives
  // month " 3" and "$7E8" gives 2024, while "-3" is no month. Days before the base keep a positive
  // time: 29 Dec 1899 at noon is -1 + 0.5 = -0.5.
  const Case cases[] = {
      {"20240307 090502", kMarch7 + At(9, 5, 2)},
      {"20240307T090502Z", kMarch7 + At(9, 5, 2)},
      {"20240307 09050", kMarch7 + At(9, 5, 0)},
      {"2024 307 090502", kMarch7 + At(9, 5, 2)},
      {"$7E80307 090502", kMarch7 + At(9, 5, 2)},
      {"20240307 235959", kMarch7 + At(23, 59, 59)},
      {"18991230 000000", 0},
      {"18991229 120000", -1 + At(12, 0, 0)},
      {"20240229 000000", kMarch7 - 7},
      {"20000229 000000", 36585},
      {"00010101 000000", -693593},
      {"99991231 000000", 2958465},
      {"20240307", kDefault},
      {"20240307 ", kDefault},
      {"20240307 0905", kDefault},
      {"2024030", kDefault},
      {"20240230 120000", kDefault},
      {"19000229 120000", kDefault},
      {"20240307 240000", kDefault},
      {"20240307 096000", kDefault},
      {"00001018 120000", kDefault},
      {"2024-307 090502", kDefault},
      {"20241307 090502", kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(vok::IniDateTimeFromText(QString::fromLatin1(c.text), kDefault), c.expected);
  }
}

TEST(IniDateTimeText, WritesTheFixedPatternWithoutMilliseconds) {
  struct Case {
    double value;
    const char* text;
  };
  // A value splits into its floor, the day, and a non-negative fraction, so -0.75 is -1 + 0.25,
  // which is 06:00 on 29 Dec 1899. Parts of a second are dropped, yet 0.9996 s carries into the
  // next second, here into the next day.
  const Case cases[] = {
      {kMarch7 + At(9, 5, 2), "20240307 090502"},
      {kMarch7 + At(9, 5, 2) + 0.75 / 86400, "20240307 090502"},
      {kMarch7 + At(23, 59, 59) + 0.9996 / 86400, "20240308 000000"},
      {0, "18991230 000000"},
      {-0.75, "18991229 060000"},
      {-693593, "00010101 000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vok::IniDateTimeText(c.value), QString::fromLatin1(c.text));
  }
  // NaN and days just outside 0001-01-01 to 9999-12-31 throw instead of producing text.
  for (const double bad : {std::nan(""), -693594.0, 2958466.0, 1e300})
    EXPECT_THROW(vok::IniDateTimeText(bad), vok::Exception);
}

TEST(DateTimeConversions, MatchQtLocalTime) {
  const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 2, 250));
  EXPECT_DOUBLE_EQ(vok::DateTimeFromQDateTime(when), kMarch7 + At(9, 5, 2) + 0.25 / 86400);
  EXPECT_EQ(vok::QDateTimeFromDateTime(kMarch7 + At(9, 5, 2) + 0.25 / 86400), when);
  const double now = vok::NowDateTime();
  EXPECT_NEAR(now, vok::DateTimeFromQDateTime(QDateTime::currentDateTime()), 1.0 / 86400);
}

}  // namespace
