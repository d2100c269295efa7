// The daily update check: the version file from the update server, and the
// notice when it names a newer build.
#include "app/fMain.h"

#include "app/productinfo.h"
#include "app/settingskeys.h"
#include "app/versionfile.h"
#include "support/messages.h"
#include "support/vok_cl.h"
#include "support/vok_ini.h"

#include <QTimer>

#include <cmath>

namespace app {

namespace {

using settings::kLastUpdate;
using settings::kSectionCommon;
using settings::kShowUpdate;

// With nothing stored, the last check counts as this many days before today.
constexpr double kNeverCheckedDays = 100.0;

QString VersionFileUrl() {
  return QStringLiteral("http://") + UpdateServerHost() +
         QStringLiteral("/lib/exe/fetch.php/files:quenlivar-ver.dat");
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
    const VersionFile file = ParseVersionFile(response);
    // No usable build number: nothing is written, so the next start asks again.
    if (file.bin == VersionFile::kNoBuild) return;

    if (BuildNumber < file.bin && showUpdate) {
      if (Dialogs().ShowNewVersion(this, vok::NewVersionMessage(file.ver), file.url)) {
        vok::IniWriteBool(QString(), kSectionCommon, kShowUpdate, false);
      }
    }
    vok::IniWriteDateTime(QString(), kSectionCommon, kLastUpdate, vok::NowDateTime());
  } catch (...) {
    // A failed check stays silent; the next start tries again.
  }
}

}  // namespace app
