// Document commands: open a picture or a chart, paste a picture, save as.
#include "app/fMain.h"

#include "app/chartfile.h"
#include "app/startupread.h"
#include "imageview/io/imageio.h"
#include "support/file_read_open.h"
#include "support/messages.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

namespace app {

namespace {

const QString kChartExtension = QStringLiteral(".chart");
const QString kClipboardPictureName = QStringLiteral("clipboard");

// Why a picture could not be had, in the program's words.
QString PictureFailureReason(const iv::TPictureLoad& load) {
  switch (load.failure) {
    case iv::TPictureFailure::UnreadableKind:
      return vok::UnreadablePictureKindMessage();
    case iv::TPictureFailure::CannotOpen:
      return vok::SystemErrorText(load.systemError);
    case iv::TPictureFailure::NotRegularFile:
      return vok::NotRegularFileReason();
    case iv::TPictureFailure::Damaged:
      return vok::PictureDataDamagedMessage();
    case iv::TPictureFailure::TooLarge:
      return vok::PictureOverMemoryMessage(load.width, load.height);
    case iv::TPictureFailure::None:
      break;
  }
  return QString();
}

}  // namespace

std::unique_ptr<iv::TIVBitmap> TMainForm::DecodePicture(const QString& fileName) {
  std::unique_ptr<iv::TIVBitmap> picture;
  iv::TPictureLoad load;
  // The picture the program starts with may have been decoded ahead.
  if (std::optional<TStartupPicture> early =
          fStartupRead ? fStartupRead->TakePicture(fileName) : std::nullopt) {
    picture = std::move(early->picture);
    load = early->load;
  } else {
    picture = fImageIO->NewPicture();
    load = iv::LoadPictureFile(fileName, *picture);
  }
  if (load) return picture;
  TellFailure(vok::CannotOpenPictureMessage(fileName, PictureFailureReason(load)));
  return nullptr;
}

void TMainForm::ShowNewPicture(std::unique_ptr<iv::TIVBitmap> picture) {
  View().ResetState();
  FFirstRowY = -1;
  fImageIO->ShowPicture(std::move(picture));
  ResetSelection();
  UpdateRowCaption();
  UpdateZoomCaption(kCurrentZoom);
}

bool TMainForm::RefusedAsNoRegularFile(const QString& chart) {
  if (!vok::IsNonRegularFile(chart)) return false;
  TellFailure(vok::NotRegularFileMessage(chart));
  return true;
}

bool TMainForm::LoadPicture(const QString& fileName) {
  std::unique_ptr<iv::TIVBitmap> picture = DecodePicture(fileName);
  if (!picture) return false;
  ShowNewPicture(std::move(picture));
  return true;
}

void TMainForm::StartChart(const QString& pictureName, const QString& chartName,
                           std::unique_ptr<iv::TIVBitmap> picture) {
  FLastPictureFilename = pictureName;
  FFilename = chartName;
  // An existing chart of that name is not read: the next write keeps it
  // aside instead of replacing it unasked.
  if (QFileInfo::exists(chartName)) fUnreadChartFile = QFileInfo(chartName).absoluteFilePath();
  ShowNewPicture(std::move(picture));
  UpdateTitleCaption();
}

bool TMainForm::StartChartFromPicture(const QString& picture, const QString& chartName) {
  std::unique_ptr<iv::TIVBitmap> decoded = DecodePicture(picture);
  if (!decoded) return false;
  StartChart(picture, chartName, std::move(decoded));
  return true;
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
    if (RefusedAsNoRegularFile(name)) return;
    FFilename = name;
    LoadChartState();
    return;
  }
  // A picture that cannot be opened leaves the window on its chart.
  std::unique_ptr<iv::TIVBitmap> picture = DecodePicture(name);
  if (!picture) return;
  const QString proposal = ChangeFileExt(name, kChartExtension);
  QString chartName = Dialogs().InputBox(this, vok::ChartNameInputCaption(),
                                         vok::ChartNameInputPrompt(), proposal);
  // Every later write would fail on an empty name.
  if (chartName.trimmed().isEmpty()) chartName = proposal;
  StartChart(name, chartName, std::move(picture));
}

void TMainForm::ActionPasteExecute() {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) {
    Dialogs().Beep();
    return;
  }
  // A picture that cannot be taken is told before anything is asked.
  std::unique_ptr<iv::TIVBitmap> picture = fImageIO->NewPicture();
  const iv::TPictureLoad taken = iv::LoadPictureImage(image, *picture);
  if (!taken) {
    TellFailure(vok::CannotPasteMessage(PictureFailureReason(taken)));
    return;
  }
  if (!Dialogs().Confirm(this, vok::PasteConfirmationMessage())) return;
  SaveChartState();
  ShowNewPicture(std::move(picture));
  View().FitToHeight();
  UpdateZoomCaption(kCurrentZoom);
  FLastPictureFilename = kClipboardPictureName;
  FFilename = GetDefaultChartFileName();
  UpdateTitleCaption();
}

void TMainForm::ActionSaveAsExecute() {
  const QString proposal = FFilename == GetDefaultChartFileName()
                               ? ChangeFileExt(FLastPictureFilename, kChartExtension)
                               : FFilename;
  QString chosen = Dialogs().ExecuteSaveDialog(this, proposal);
  if (chosen.isEmpty()) return;
  // The dialog offers charts only: a name typed without an extension gets
  // the chart's, so that the open dialog lists the file and reads it as a
  // chart.
  if (ExtractFileExt(chosen).isEmpty()) chosen += kChartExtension;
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
