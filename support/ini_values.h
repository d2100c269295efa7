#pragma once
// The text forms of the settings file's values: lenient booleans, and
// date-times as "YYYYMMDD HHNNSS". Integers use TryStrToInt (vok_ini.h).

#include <QString>

namespace vok {

// "true", "yes", "on", "y", "1" / "false", "no", "off", "n", "0", with blanks
// and control characters at the ends ignored and ASCII letters in any case;
// anything else gives `def`.
bool IniBoolFromText(const QString& text, bool def);

// Reads the fields by character position (year 1-4, month 5-6, day 7-8,
// hour 10-11, minute 12-13, second 14-15); `def` when the text is shorter
// than 8 characters or the fields make no valid date and time.
double IniDateTimeFromText(const QString& text, double def);

// "YYYYMMDD HHNNSS", milliseconds left out. Throws vok::Exception for a value
// outside the years 1 to 9999.
QString IniDateTimeText(double value);

}  // namespace vok
