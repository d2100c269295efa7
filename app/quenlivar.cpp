// The program's entry: the application, its one main window, the message loop.
#include "app/fMain.h"
#include "platform/terminationwatch.h"
#include "skin/skin.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenlivar"));
  skin::ApplySkin(application);
  app::TMainForm form;
  platform::TTerminationWatch termination;
  QObject::connect(&termination, &platform::TTerminationWatch::sessionEnding, &form,
                   &app::TMainForm::SaveBeforeTermination);
  QObject::connect(&termination, &platform::TTerminationWatch::terminationRequested, &form, [&form] {
    form.SaveBeforeTermination();
    QCoreApplication::exit(0);
  });
  form.FormShow(app::TMainForm::CommandLineFile(QApplication::arguments()));
  return QApplication::exec();
}
