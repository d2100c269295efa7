// The program's entry: the application, its one main window, the message
// loop.
#include "app/fMain.h"
#include "app/qttranslations.h"
#include "app/startupread.h"
#include "platform/terminationwatch.h"
#include "skin/skin.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

int main(int argc, char* argv[]) {
  // A termination signal is caught from the first moment of main: one that
  // comes before the chart is read ends the program with nothing written.
  // (One that comes before main ends it by the signal's default action,
  // when nothing has been read or written yet.)
  platform::InstallTerminationSignals();
  // The file the program starts with is read while Qt and the window are
  // set up: a chart or a JPEG, PNG or JPEG 2000 picture from here on, a
  // picture read through Qt once the application exists. The window checks
  // that it names the same file.
  app::TStartupRead startupRead(
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(),
      QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1Char('/'));
  QApplication application(argc, argv);
  // Whatever way main is left, the read ends while the application exists.
  const auto finishStartupRead = qScopeGuard([&startupRead] { startupRead.Finish(); });
  startupRead.StartPictureRead();
  if (platform::TerminationPending()) return 0;
  QApplication::setApplicationName(QStringLiteral("Quenlivar"));
  app::InstallQtTranslations(application, QLocale::system());
  skin::ApplySkin(application);
  app::TMainForm form;
  form.UseStartupRead(&startupRead);
  platform::TTerminationWatch termination;
  QObject::connect(&termination, &platform::TTerminationWatch::sessionEnding, &form,
                   &app::TMainForm::SaveBeforeTermination);
  // A termination signal can come while a box of the start-up is open,
  // before the main loop runs: leaving the box's loop alone would let the
  // program go on, so the request is remembered.
  bool terminated = false;
  QObject::connect(&termination, &platform::TTerminationWatch::terminationRequested, &form,
                   [&form, &terminated] {
                     form.SaveBeforeTermination();
                     terminated = true;
                     QCoreApplication::exit(0);
                   });
  if (platform::TerminationPending()) return 0;
  form.FormShow(app::TMainForm::CommandLineFile(QApplication::arguments()));
  if (terminated) return 0;
  return QApplication::exec();
}
