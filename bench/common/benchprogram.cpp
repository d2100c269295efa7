#include "bench/common/benchprogram.h"

#include "support/vok_tools.h"

#include <QApplication>

namespace bench {

TBenchProgram::TBenchProgram(const char* name) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!QApplication::instance()) {
    static int argc = 1;
    static QByteArray programName;
    programName = name;
    static char* argv[] = {programName.data(), nullptr};
    new QApplication(argc, argv);
  }
  vok::OverrideProgramFilePath(FilePath(QStringLiteral("quenlivar")));
  // The window registers the chart file type at creation: keep it here,
  // without starting the desktop's cache tools.
  qputenv("XDG_DATA_HOME", FilePath(QStringLiteral("xdg-data")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", FilePath(QStringLiteral("xdg-config")).toLocal8Bit());
  fSavedPath = qgetenv("PATH");
  qputenv("PATH", QByteArray());
}

TBenchProgram::~TBenchProgram() {
  qputenv("PATH", fSavedPath);
  vok::OverrideProgramFilePath(QString());
}

}  // namespace bench
