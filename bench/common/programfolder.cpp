/*
 * Prepares a folder for running the real binary. It copies the binary in, writes the default chart
 * through a main form built and destroyed in place, and writes the window placement to the
 * settings.
 */
#include "bench/common/programfolder.h"

#include "app/fMain.h"
#include "app/settingskeys.h"
#include "bench/common/benchprogram.h"
#include "bench/common/silentdialogs.h"
#include "imageview/model/imageview.h"
#include "support/vok_ini.h"

#include <QFile>
#include <QTimer>

namespace bench {

QString PrepareProgramFolder(const TBenchProgram& program, const QString& programFile,
                             const QImage& picture, const QRect& window) {
  QFile::copy(programFile, program.FilePath(QStringLiteral("quenlivar")));
  QString chart;
  {
    app::TMainForm form(std::make_unique<TSilentDialogs>());
    form.Timer1->stop();
    form.View().IVBitmap()->CopyFromTBitmap(picture);
    form.View().Update();
    form.ResetSelection();
    chart = form.GetDefaultChartFileName();
    form.SaveChartState();
  }
  // The placement keys take no prefix in the common section, since kPlacementPrefix is empty.
  const QString common = app::settings::kSectionCommon;
  vok::IniDocument settings;
  settings.WriteInteger(common, QStringLiteral("left"), window.left());
  settings.WriteInteger(common, QStringLiteral("top"), window.top());
  settings.WriteInteger(common, QStringLiteral("width"), window.width());
  settings.WriteInteger(common, QStringLiteral("height"), window.height());
  settings.Commit();
  return chart;
}

}  // namespace bench
