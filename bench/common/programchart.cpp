#include "bench/common/programchart.h"

#include "bench/common/benchprogram.h"
#include "bench/common/programfolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace bench {

QString ChartWrittenByProgram(const TBenchProgram& program, const QString& programFile,
                              const QImage& picture, const QString& name) {
  const QString pictureFile = program.FilePath(name + QStringLiteral(".png"));
  const QString chart = program.FilePath(name + QStringLiteral(".chart"));
  if (QFileInfo::exists(chart)) return chart;
  PrepareProgramFolder(program, programFile, QImage(64, 64, QImage::Format_RGB888),
                       QRect(0, 0, 1280, 800));
  if (!picture.save(pictureFile, "PNG", 80)) return {};
  // A termination signal is taken once the program watches for it, and
  // handled after the picture is read; one that came earlier ends the
  // program without a chart, and the run is tried again, waiting longer.
  for (int wait = 1000; wait <= 8000 && !QFileInfo::exists(chart); wait *= 2) {
    QProcess run;
    run.setProgram(program.FilePath(QStringLiteral("quenlivar")));
    run.setArguments({pictureFile});
    run.setWorkingDirectory(program.FilePath(QString()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    run.start();
    if (!run.waitForStarted()) return {};
    QThread::msleep(static_cast<unsigned long>(wait));
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    run.waitForFinished(300000);
  }
  return QFileInfo::exists(chart) ? chart : QString();
}

}  // namespace bench
