// The row band: the default band, rows counted from the marked first row,
// keeping the band in sight, the row caption and the step sound.
#include "app/fMain.h"

#include "platform/stepsound.h"
#include "skin/titlebar.h"

#include <QAction>
#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <limits>

namespace app {

namespace {

constexpr int32_t kDefaultBandHeight = 33;

// Nearest integer, halves to even (the default rounding mode), held in the
// range of a view offset; 0 or less gives 0.
int32_t ToViewOffset(long double value) {
  const long double rounded = std::nearbyint(value);
  if (!(rounded > 0)) return 0;
  if (rounded >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// Picture pixels per display pixel.
double PixelsPerDisplayPixel(const iv::TImageView& view) { return 100.0 / view.ZoomY(); }

int32_t Saturated(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace

const platform::TStepSound& TMainForm::StepSound() const { return *fStepSound; }

void TMainForm::ScrollDownToPictureY(int32_t pictureY) {
  iv::TImageView& view = View();
  const long double k = PixelsPerDisplayPixel(view);
  const int32_t offset = ToViewOffset(static_cast<long double>(pictureY) / k);
  if (offset > view.ViewY()) view.SetViewY(offset);
}

void TMainForm::ResetSelection() {
  iv::TImageView& view = View();
  view.SetViewY(0);
  const iv::TIVBitmap* picture = view.IVBitmap();
  if (!picture || picture->IsEmpty()) return;
  const int32_t w = picture->Width();
  const int32_t h = picture->Height();
  // The band's last row and column stay one pixel inside the picture.
  view.Select(0, h - kDefaultBandHeight - 1, w - 1, h - 1);
  ScrollDownToPictureY(h - kDefaultBandHeight - 1);
}

void TMainForm::GoToRow(int32_t n) {
  if (n == 0) return;
  iv::TImageView& view = View();
  const iv::TIVBox band = view.SelectedRect();
  if (band.height <= 0) return;
  if (n == kTopMostRow) n = FFirstRowY / band.height + 1;
  const int64_t newY = int64_t{FFirstRowY} - (int64_t{n} - 1) * band.height;
  if (FFirstRowY == -1 || newY == band.y || newY < 0) return;
  view.Select(band.x, Saturated(newY), Saturated(int64_t{band.x} + band.width),
              Saturated(newY + band.height));
  EnsureSelectionVisible();
  PlayStepSound();
  UpdateRowCaption();
}

void TMainForm::EnsureSelectionVisible() {
  iv::TImageView& view = View();
  const iv::TIVBox band = view.SelectedRect();
  const long double y = band.y;
  const long double h = band.height;
  const long double top = view.ViewY();
  const long double height = view.Height();
  const long double k = PixelsPerDisplayPixel(view);
  const bool belowView = y + h > (top + height) * k;
  const bool aboveView = y < top * k;
  if (!belowView && !aboveView) return;
  // Centre the band in the control's outer height.
  view.SetViewY(ToViewOffset((y - (height * k - h) / 2.0L) / k));
}

void TMainForm::UpdateRowCaption() {
  const iv::TIVBox band = View().SelectedRect();
  skin::TTitleBarItem& item = TitleBar1->Items(kRowItem);
  // Rows are counted only with a band and a marked first row.
  item.SetVisible(FFirstRowY != -1 && band.height != 0);
  if (band.height == 0) return;
  const int64_t row = (int64_t{FFirstRowY} - band.y) / band.height + 1;
  item.SetCaption(QStringLiteral("Ряд: ") + QString::number(row));
}

void TMainForm::PlayStepSound() {
  if (!ActionSound->isChecked()) return;
  const QString path = FDataPath + QStringLiteral("updown.wav");
  if (!QFileInfo(path).isFile()) return;
  fStepSound->Play(path);
}

void TMainForm::ResetSelActionExecute() { ResetSelection(); }

void TMainForm::MaxSelectWidthActionExecute() {
  iv::TImageView& view = View();
  const iv::TIVBitmap* picture = view.IVBitmap();
  if (!picture || picture->IsEmpty()) return;
  const iv::TIVBox band = view.SelectedRect();
  view.Select(0, band.y, picture->Width() - 1, Saturated(int64_t{band.y} + band.height));
}

void TMainForm::NGotoClick(int tag) { GoToRow(tag); }

void TMainForm::ActionMarkAsFirstRowExecute() {
  FFirstRowY = View().SelectedRect().y;
  UpdateRowCaption();
}

void TMainForm::ActionSoundExecute() { ActionSound->setChecked(!ActionSound->isChecked()); }

}  // namespace app
