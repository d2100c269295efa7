#include "app/versionfile.h"

#include "support/vok_ini.h"

#include <QRegularExpression>
#include <QStringList>

namespace app {

namespace {

// The value of the first "name=value" line whose name matches `name`
// regardless of case; empty when there is none.
QString Value(const QStringList& lines, const QString& name) {
  for (const QString& line : lines) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    if (QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0) {
      return line.mid(equals + 1);
    }
  }
  return QString();
}

}  // namespace

VersionFile ParseVersionFile(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  const QStringList lines = text.split(lineBreak);
  VersionFile file;
  if (!vok::TryStrToInt(Value(lines, QStringLiteral("bin")), file.bin))
    file.bin = VersionFile::kNoBuild;
  file.ver = Value(lines, QStringLiteral("ver"));
  file.url = Value(lines, QStringLiteral("url"));
  return file;
}

}  // namespace app
