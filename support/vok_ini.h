#pragma once
// Typed access to the settings file beside the program, and window
// placement. Every call opens and closes the file; nothing is cached. An
// empty file name means the settings file (IniFileName).

#include <QString>

#include <cstdint>

class QDateTime;
class QWidget;

namespace vok {

// The running program's path with its extension replaced by ".ini".
QString IniFileName();

bool IniReadBool(const QString& fileName, const QString& section, const QString& key, bool def);
int32_t IniReadInteger(const QString& fileName, const QString& section, const QString& key,
                       int32_t def);
// Date-time values are days since 1899-12-30 00:00, the fraction the time.
double IniReadDateTime(const QString& fileName, const QString& section, const QString& key,
                       double def);

// Writes throw EIniFileException ("Unable to write to %s") when the file
// cannot be written; the file then keeps its old content.
void IniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value);
void IniWriteInteger(const QString& fileName, const QString& section, const QString& key,
                     int32_t value);
void IniWriteBool(const QString& fileName, const QString& section, const QString& key, bool value);
void IniWriteDateTime(const QString& fileName, const QString& section, const QString& key,
                      double value);

// The platform's text-to-integer conversion: decimal, or hexadecimal after
// "$", "x", "0x"; false when the text does not convert.
bool TryStrToInt(const QString& text, int32_t& value);

// Date-time values: the current local time, and conversions.
double NowDateTime();
double DateTimeFromQDateTime(const QDateTime& value);
QDateTime QDateTimeFromDateTime(double value);

// Window placement in the settings file (section, key prefix); both always
// return true and let settings write errors through.
bool SaveFormPlacement(QWidget* form, const QString& section, const QString& prefix);
bool RestoreFormPlacement(QWidget* form, const QString& section, const QString& prefix);

}  // namespace vok
