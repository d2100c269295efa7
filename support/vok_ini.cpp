#include "vok_ini.h"

#include "ini_values.h"
#include "profile_file.h"
#include "vok_tools.h"

namespace vok {

namespace {

QString PathOf(const QString& fileName) { return fileName.isEmpty() ? IniFileName() : fileName; }

// A read gives the caller's default on any failure.
template <typename T, typename Convert>
T Read(const QString& fileName, const QString& section, const QString& key, const QString& textDef,
       T def, Convert convert) {
  try {
    return convert(ReadProfileString(PathOf(fileName), section, key, textDef));
  } catch (...) {
    return def;
  }
}

}  // namespace

QString IniFileName() {
  QString path = ProgramFilePath();
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot >= 0 && path.indexOf(u'/', dot) < 0) path.truncate(dot);
  return path + QStringLiteral(".ini");
}

bool IniReadBool(const QString& fileName, const QString& section, const QString& key, bool def) {
  return Read(fileName, section, key, QString(), def,
              [def](const QString& text) { return IniBoolFromText(text, def); });
}

int32_t IniReadInteger(const QString& fileName, const QString& section, const QString& key,
                       int32_t def) {
  return Read(fileName, section, key, QString::number(def), def, [def](const QString& text) {
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : def;
  });
}

double IniReadDateTime(const QString& fileName, const QString& section, const QString& key,
                       double def) {
  return Read(fileName, section, key, QString(), def,
              [def](const QString& text) { return IniDateTimeFromText(text, def); });
}

void IniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value) {
  WriteProfileString(PathOf(fileName), section, key, value);
}

void IniWriteInteger(const QString& fileName, const QString& section, const QString& key,
                     int32_t value) {
  IniWriteString(fileName, section, key, QString::number(value));
}

void IniWriteBool(const QString& fileName, const QString& section, const QString& key, bool value) {
  IniWriteString(fileName, section, key, value ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void IniWriteDateTime(const QString& fileName, const QString& section, const QString& key,
                      double value) {
  IniWriteString(fileName, section, key, IniDateTimeText(value));
}

}  // namespace vok
