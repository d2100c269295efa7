#pragma once
// vok_ini: the program's settings file (an .ini file beside the program).
// It holds the file's name, typed reads and writes of its values (yes/no,
// whole numbers, date-times, text), the number and date-time conversions
// those use, and the declarations of the window placement routines that
// form_placement.cpp implements.
//
// Each free routine reads or writes one value and goes to the file every
// time: nothing is cached between calls. IniDocument serves a save that
// writes many values, or a restore that reads several, from one parsed
// copy. An empty file name means the settings file (IniFileName).

#include <QString>

#include <cstdint>

#include "profile_file.h"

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

// The settings file read once: typed reads and writes on one parsed copy.
// Commit writes every change in one replace of the file, without waiting
// for the disk (the rename alone keeps the file whole after a crash). The
// text forms are those of the routines above.
class IniDocument {
 public:
  explicit IniDocument(const QString& fileName = QString());

  bool ReadBool(const QString& section, const QString& key, bool def) const;
  int32_t ReadInteger(const QString& section, const QString& key, int32_t def) const;
  double ReadDateTime(const QString& section, const QString& key, double def) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int32_t value);
  void WriteBool(const QString& section, const QString& key, bool value);

  // Throws EIniFileException ("Unable to write to %s") when the file cannot
  // be written; it then keeps its old content and none of the changes.
  void Commit() const;

 private:
  ProfileFile fFile;
};

// The platform's text-to-integer conversion: decimal, or hexadecimal after
// "$", "x", "0x"; false when the text does not convert.
bool TryStrToInt(const QString& text, int32_t& value);

// Date-time values: the current local time, and conversions.
double NowDateTime();
double DateTimeFromQDateTime(const QDateTime& value);
QDateTime QDateTimeFromDateTime(double value);

// Window placement in the settings file (section, key prefix), implemented
// in form_placement.cpp. Both always return true and let settings write
// errors through. Each reads the settings file once; the save writes all of
// its keys in one replace of the file, or into `settings` for the caller to
// commit with its own values.
bool SaveFormPlacement(QWidget* form, const QString& section, const QString& prefix);
void SaveFormPlacement(QWidget* form, const QString& section, const QString& prefix,
                       IniDocument& settings);
bool RestoreFormPlacement(QWidget* form, const QString& section, const QString& prefix);

}  // namespace vok
