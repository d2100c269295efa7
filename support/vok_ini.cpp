/*
 * Finds the settings file's path and reads and writes its values by type. Every read goes through
 * Read, which gives the caller's default when reading or converting fails. Values are stored as
 * text: yes/no as "Yes"/"No", whole numbers in decimal, and date-times in the form IniDateTimeText
 * gives. IniDocument keeps one ProfileFile and changes it in memory until Commit. Each free Ini*
 * read builds a short-lived IniDocument, so it parses the file on every call. Each free write goes
 * straight to WriteProfileString.
 */
#include "vok_ini.h"

#include "ini_values.h"
#include "vok_tools.h"

namespace vok {

namespace {

// An empty name stands for the settings file; any other name is used exactly as given.
QString PathOf(const QString& fileName) { return fileName.isEmpty() ? IniFileName() : fileName; }

// A read gives the caller's default on any failure.
template <typename T, typename Convert>
T Read(const ProfileFile& file, const QString& section, const QString& key, const QString& textDef,
       T def, Convert convert) {
  // The catch takes any exception, whether it comes from ProfileFile::Read or from the conversion,
  // so a read never throws. textDef goes to the file read together with the key, and convert turns
  // the resulting text into T.
  try {
    return convert(file.Read(section, key, textDef));
  } catch (...) {
    return def;
  }
}

QString BoolText(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

}  // namespace

QString IniFileName() {
  QString path = ProgramFilePath();
  // The extension is removed only when the last dot comes after the last slash. "/opt/prog.bin"
  // becomes "/opt/prog.ini", but "/opt/a.b/prog" becomes "/opt/a.b/prog.ini".
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot >= 0 && path.indexOf(u'/', dot) < 0) path.truncate(dot);
  return path + QStringLiteral(".ini");
}

IniDocument::IniDocument(const QString& fileName) : fFile(PathOf(fileName)) {}

bool IniDocument::ReadBool(const QString& section, const QString& key, bool def) const {
  return Read(fFile, section, key, QString(), def,
              [def](const QString& text) { return IniBoolFromText(text, def); });
}

int32_t IniDocument::ReadInteger(const QString& section, const QString& key, int32_t def) const {
  // The default is handed over as its decimal text, so a key whose text converts returns that
  // value, and text that fails TryStrToInt falls back to def.
  return Read(fFile, section, key, QString::number(def), def, [def](const QString& text) {
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : def;
  });
}

double IniDocument::ReadDateTime(const QString& section, const QString& key, double def) const {
  return Read(fFile, section, key, QString(), def,
              [def](const QString& text) { return IniDateTimeFromText(text, def); });
}

void IniDocument::WriteString(const QString& section, const QString& key, const QString& value) {
  fFile.Write(section, key, value);
}

void IniDocument::WriteInteger(const QString& section, const QString& key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

void IniDocument::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, BoolText(value));
}

// Changes stay in fFile until this call; a document that is dropped without Commit leaves the file
// untouched.
void IniDocument::Commit() const { fFile.Commit(FlushToDisk::No); }

bool IniReadBool(const QString& fileName, const QString& section, const QString& key, bool def) {
  // A new document is parsed for each call, so a value written just before is already seen here.
  return IniDocument(fileName).ReadBool(section, key, def);
}

int32_t IniReadInteger(const QString& fileName, const QString& section, const QString& key,
                       int32_t def) {
  return IniDocument(fileName).ReadInteger(section, key, def);
}

double IniReadDateTime(const QString& fileName, const QString& section, const QString& key,
                       double def) {
  return IniDocument(fileName).ReadDateTime(section, key, def);
}

void IniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value) {
  // This write does not go through IniDocument; PathOf resolves the name in the same way.
  WriteProfileString(PathOf(fileName), section, key, value);
}

void IniWriteInteger(const QString& fileName, const QString& section, const QString& key,
                     int32_t value) {
  IniWriteString(fileName, section, key, QString::number(value));
}

void IniWriteBool(const QString& fileName, const QString& section, const QString& key, bool value) {
  IniWriteString(fileName, section, key, BoolText(value));
}

void IniWriteDateTime(const QString& fileName, const QString& section, const QString& key,
                      double value) {
  IniWriteString(fileName, section, key, IniDateTimeText(value));
}

}  // namespace vok
