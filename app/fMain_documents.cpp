// Document commands: open a picture or a chart, paste a picture, save as.
#include "app/fMain.h"

#include "app/chartfile.h"
#include "app/startupread.h"
#include "imageview/io/imageio.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>

namespace app {

namespace {

const QString kChartExtension = QStringLiteral(".chart");
const QString kClipboardPictureName = QStringLiteral("clipboard");

}  // namespace

void TMainForm::LoadPicture(const QString& fileName) {
  const QFileInfo file(fileName);
  if (!file.exists() || file.isDir()) return;
  View().ResetState();
  FFirstRowY = -1;
  // The band and the captions follow the view also when the picture cannot
  // be opened.
  const auto layBand = qScopeGuard([this] {
    ResetSelection();
    UpdateRowCaption();
    UpdateZoomCaption(kCurrentZoom);
  });
  // The picture the program starts with may have been decoded ahead.
  if (!fStartupRead || !fStartupRead->TakePicture(fileName, View()))
    fImageIO->LoadFromFile(fileName, -1);
}

void TMainForm::StartChartFromPicture(const QString& picture, const QString& chartName) {
  FLastPictureFilename = picture;
  FFilename = chartName;
  // An existing chart of that name is not read: the next write keeps it
  // aside instead of replacing it unasked.
  if (QFileInfo::exists(chartName)) fUnreadChartFile = QFileInfo(chartName).absoluteFilePath();
  const auto refreshTitle = qScopeGuard([this] { UpdateTitleCaption(); });
  LoadPicture(picture);
}

void TMainForm::OpenActionExecute() {
  // Where the last open or save-as chose its file, at first the chart's own
  // folder.
  const QString folder =
      fLastDialogFolder.isEmpty() ? QFileInfo(FFilename).absolutePath() : fLastDialogFolder;
  const QString chosen = Dialogs().ExecuteOpenDialog(this, folder);
  if (chosen.isEmpty()) return;
  fLastDialogFolder = QFileInfo(chosen).absolutePath();
  SaveChartState();
  const QString name = QFileInfo(chosen).absoluteFilePath();
  if (IsChartFileName(name)) {
    FFilename = name;
    LoadChartState();
    return;
  }
  const QString proposal = ChangeFileExt(name, kChartExtension);
  QString chartName = Dialogs().InputBox(this, QStringLiteral("Имя файла схемы"),
                                         QStringLiteral("Где сохранить схему"), proposal);
  // Every later write would fail on an empty name.
  if (chartName.trimmed().isEmpty()) chartName = proposal;
  StartChartFromPicture(name, chartName);
}

void TMainForm::ActionPasteExecute() {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) {
    Dialogs().Beep();
    return;
  }
  if (!Dialogs().Confirm(this, QStringLiteral("Текущая схема будет потеряна. Продолжить?"))) return;
  SaveChartState();
  iv::TImageView& view = View();
  view.ResetState();
  view.IVBitmap()->CopyFromTBitmap(image);
  view.Update();
  ResetSelection();
  FFirstRowY = -1;
  UpdateRowCaption();
  view.FitToHeight();
  UpdateZoomCaption(kCurrentZoom);
  FLastPictureFilename = kClipboardPictureName;
  FFilename = GetDefaultChartFileName();
  UpdateTitleCaption();
}

void TMainForm::ActionSaveAsExecute() {
  const QString proposal = FFilename == GetDefaultChartFileName()
                               ? ChangeFileExt(FLastPictureFilename, kChartExtension)
                               : FFilename;
  const QString chosen = Dialogs().ExecuteSaveDialog(this, proposal);
  if (chosen.isEmpty()) return;
  fLastDialogFolder = QFileInfo(chosen).absolutePath();
  const QString previous = FFilename;
  FFilename = chosen;
  UpdateTitleCaption();
  // A chart that could not be written under the new name leaves the window
  // on the chart it had, so later writes do not fail the same way.
  try {
    WriteChartFile();
  } catch (...) {
    FFilename = previous;
    UpdateTitleCaption();
    throw;
  }
  SaveSettings();
}

}  // namespace app
