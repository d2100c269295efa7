// The daily update check: the version file from the update server, and the
// notice when it names a newer build.
#include "app/fMain.h"

#include "app/productinfo.h"
#include "app/settingskeys.h"
#include "support/vok_cl.h"
#include "support/vok_ini.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <cmath>

namespace app {

namespace {

using settings::kLastUpdate;
using settings::kSectionCommon;
using settings::kShowUpdate;

const QString kNewVersionText = QStringLiteral("Доступна новая версия программы ");
// With nothing stored, the last check counts as this many days before today.
constexpr double kNeverCheckedDays = 100.0;
constexpr int32_t kNoBuild = -1;

QString VersionFileUrl() {
  return QStringLiteral("http://") + UpdateServerHost() +
         QStringLiteral("/lib/exe/fetch.php/files:quenlivar-ver.dat");
}

// The value of the first "name=value" line whose name matches `name`
// regardless of case; empty when there is none.
QString VersionFileValue(const QStringList& lines, const QString& name) {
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

void TMainForm::Timer1Timer() {
  Timer1->stop();
  CheckForUpdate();
}

void TMainForm::CheckForUpdate() {
  try {
    const bool showUpdate = vok::IniReadBool(QString(), kSectionCommon, kShowUpdate, true);
    const double today = std::floor(vok::NowDateTime());
    const double lastCheck = vok::IniReadDateTime(QString(), kSectionCommon, kLastUpdate,
                                                  today - kNeverCheckedDays);
    if (vok::NowDateTime() - lastCheck < 1.0) return;

    QString response;
    vok::HttpRequest(VersionFileUrl(), QString(), true, false, QString(), QString(), QString(),
                     QString(), response);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = response.split(lineBreak);

    int32_t bin = kNoBuild;
    if (!vok::TryStrToInt(VersionFileValue(lines, QStringLiteral("bin")), bin)) bin = kNoBuild;
    // No usable build number: nothing is written, so the next start asks again.
    if (bin == kNoBuild) return;

    if (BuildNumber < bin && showUpdate) {
      const QString text = kNewVersionText + VersionFileValue(lines, QStringLiteral("ver"));
      if (Dialogs().ShowNewVersion(this, text, VersionFileValue(lines, QStringLiteral("url")))) {
        vok::IniWriteBool(QString(), kSectionCommon, kShowUpdate, false);
      }
    }
    vok::IniWriteDateTime(QString(), kSectionCommon, kLastUpdate, vok::NowDateTime());
  } catch (...) {
    // A failed check stays silent; the next start tries again.
  }
}

}  // namespace app
