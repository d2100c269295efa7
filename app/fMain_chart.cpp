// The chart state file: the window's header and the view state behind it.
#include "app/fMain.h"

#include "app/chartfile.h"
#include "app/chartread.h"
#include "app/safefilewrite.h"
#include "app/startfile.h"
#include "app/startupread.h"
#include "app/startviewoptions.h"
#include "imageview/widget/imageviewwidget.h"
#include "viewstate/stream.h"
#include "viewstate/viewstate.h"

#include <QAction>
#include <QFileInfo>
#include <QScopeGuard>

namespace app {

namespace {

// Smallest band that loading a chart keeps; a smaller one is replaced by
// the default band.
constexpr int32_t kMinBandHeight = 2;
constexpr int32_t kMinBandWidth = 20;

QString Absolute(const QString& fileName) { return QFileInfo(fileName).absoluteFilePath(); }

// True for an existing file that is no chart (no chart header, or no view
// state behind it): a write must not silently replace it.
bool HoldsSomethingElse(const QString& fileName) {
  if (!QFileInfo(fileName).isFile()) return false;
  try {
    vs::TFileStream file(fileName, vs::TFileStream::Mode::OpenRead);
    return !ReadChartHeader(file).header.has_value() || !StartsWithViewState(file);
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace

QString TMainForm::GetDefaultChartFileName() const {
  return DefaultChartFileName(FDataPath);
}

void TMainForm::WriteChartFile() {
  iv::TImageView& view = View();
  TChartHeader header;
  header.BuildNumber = BuildNumber;
  header.PanelVisible = PanelShown();
  header.X1 = view.SelX1();
  header.Y1 = view.SelY1();
  header.X2 = view.SelX2();
  header.Y2 = view.SelY2();
  header.FirstRowY = FFirstRowY;
  header.PicturePath = FLastPictureFilename;
  const TChartHeaderBytes bytes = EncodeChartHeader(header);

  const QString target = Absolute(FFilename);
  const bool unread = target == fUnreadChartFile || HoldsSomethingElse(target);
  WriteFileSafely(FFilename, unread ? TOldFile::KeepAside : TOldFile::Replace,
                  [&](vs::TStream& stream) {
                    stream.WriteBuffer(bytes.data(), kChartHeaderSize);
                    vs::SaveState(view, stream);
                  });
  if (target == fUnreadChartFile) fUnreadChartFile.clear();
}

void TMainForm::SaveChartState() {
  WriteChartFile();
  SaveSettings();
}

void TMainForm::KeepBandAtLeastTheSmallest() {
  const iv::TIVBox band = View().SelectedRect();
  if (band.height < kMinBandHeight || band.width < kMinBandWidth) ResetSelection();
}

void TMainForm::LoadChartState() {
  iv::TImageView& view = View();
  view.ResetState();
  // After a failed read the view holds no chart's first row and has the
  // options of a clean start, whatever of the chart was read; the captions
  // and the darkening's check mark follow the view, and the title names the
  // file that the next write goes to.
  auto showFailedRead = qScopeGuard([this, &view] {
    FFirstRowY = -1;
    RestoreStartViewOptions(view);
    UpdateZoomCaption(kCurrentZoom);
    // A chart whose header was not recognised may still have brought its
    // whole picture: the band on it is no smaller than a whole chart's.
    KeepBandAtLeastTheSmallest();
    UpdateRowCaption();
    UpdateTitleCaption();
    ShowDarkeningMark();
  });
  // A chart whose reading fails is kept aside by the next write to it
  // instead of being replaced (a file without a chart header or view state
  // is recognised by the write itself).
  fUnreadChartFile = Absolute(FFilename);
  // The chart the program starts with may have been read ahead.
  std::optional<TChartRead> early =
      fStartupRead ? fStartupRead->TakeChart(fUnreadChartFile, view) : std::nullopt;
  const TChartRead read = early ? *early : ReadChart(FFilename, view);
  const std::optional<TChartHeader>& header = read.header;
  if (header) FLastPictureFilename = header->PicturePath;
  if (read.error) std::rethrow_exception(read.error);
  fUnreadChartFile.clear();
  showFailedRead.dismiss();

  // A header that was not recognised supplies no panel flag, band or first
  // row: the panel stays, no first row is marked and the band is the one
  // the view state brought.
  if (header) TopPanel->setVisible(header->PanelVisible);
  FFirstRowY = header ? header->FirstRowY : -1;
  if (header)
    view.Select(header->X1, header->Y1, ExclusiveEdge(header->X2), ExclusiveEdge(header->Y2));
  ImageView1->setFocus();
  UpdateZoomCaption(kCurrentZoom);
  KeepBandAtLeastTheSmallest();
  UpdateRowCaption();
  UpdateTitleCaption();
  ShowDarkeningMark();
}

}  // namespace app
