/*
 * Converts settings-file text to values and back: TryStrToInt reads 32-bit integers in decimal or
 * hex, IniBoolFromText matches fixed words, and the date-time pair reads and writes fixed
 * character positions through TryEncodeDateTime and TryDecodeDateTime.
 */
#include "ini_values.h"

#include <array>

#include "date_time.h"
#include "errors.h"
#include "vok_ini.h"

namespace vok {

namespace {

int DecimalDigit(QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; }

int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

// A date-time field: its integer value, -1 when it does not convert, kept as
// an unsigned 16-bit number.
int DateTimeField(const QString& text, qsizetype from, qsizetype length) {
  int32_t value = 0;
  if (!TryStrToInt(text.mid(from, length), value)) value = -1;
  // A field that fails to convert gives -1, which comes out as 65535 after the 16-bit cast.
  return static_cast<uint16_t>(value);
}

}  // namespace

bool TryStrToInt(const QString& text, int32_t& value) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  // Only blanks in front are skipped; a blank at the end is a non-digit, and the text fails.
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

  bool hex = false;
  // Hex may be marked by $, x or 0x in either case, after the sign: "-$1F" reads as -31.
  if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // No digits after the sign or prefix, as with "", "-" or "0x", is a failure.
  if (i == n) return false;

  uint64_t magnitude = 0;
  // Hex takes all 32 bits, so "$FFFFFFFF" gives -1; decimal allows one more below zero than above,
  // so "-2147483648" gives the least int32 while "2147483648" fails.
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  for (; i < n; ++i) {
    const int digit = hex ? HexDigit(text[i]) : DecimalDigit(text[i]);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negating in unsigned arithmetic wraps instead of overflowing: a magnitude of 2147483648 is
  // 0x80000000 both before and after.
  if (negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return true;
}

bool IniBoolFromText(const QString& text, bool def) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= 0x20) ++begin;
  while (end > begin && text[end - 1].unicode() <= 0x20) --end;
  QString word = text.mid(begin, end - begin);
  // Only ASCII letters are lowered, so the match doesn't depend on the locale.
  for (QChar& c : word)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));

  static const std::array<QLatin1String, 5> kTrue = {QLatin1String("true"), QLatin1String("yes"),
                                                     QLatin1String("on"), QLatin1String("y"),
                                                     QLatin1String("1")};
  static const std::array<QLatin1String, 5> kFalse = {QLatin1String("false"), QLatin1String("no"),
                                                      QLatin1String("off"), QLatin1String("n"),
                                                      QLatin1String("0")};
  for (const QLatin1String& t : kTrue)
    if (word == t) return true;
  for (const QLatin1String& f : kFalse)
    if (word == f) return false;
  return def;
}

double IniDateTimeFromText(const QString& text, double def) {
  // With exactly 8 characters, the time fields read as empty, fail, and each becomes 65535.
  if (text.size() < 8) return def;
  const DateTimeParts parts{DateTimeField(text, 0, 4),  DateTimeField(text, 4, 2),
                            DateTimeField(text, 6, 2),  DateTimeField(text, 9, 2),
                            DateTimeField(text, 11, 2), DateTimeField(text, 13, 2)};
  double value = 0;
  return TryEncodeDateTime(parts, value) ? value : def;
}

QString IniDateTimeText(double value) {
  DateTimeParts p;
  if (!TryDecodeDateTime(value, p)) throw Exception(InvalidDateTimeMessage(value));
  return QStringLiteral("%1%2%3 %4%5%6")
      .arg(p.year, 4, 10, QChar(u'0'))
      .arg(p.month, 2, 10, QChar(u'0'))
      .arg(p.day, 2, 10, QChar(u'0'))
      .arg(p.hour, 2, 10, QChar(u'0'))
      .arg(p.minute, 2, 10, QChar(u'0'))
      .arg(p.second, 2, 10, QChar(u'0'));
}

}  // namespace vok
