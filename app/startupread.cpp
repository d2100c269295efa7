/*
 * Reads the start file ahead on one worker thread. The constructor starts a chart read at once, or
 * a decode for the program's own picture readers. StartPictureRead starts Qt-read pictures later.
 * TakeChart and TakePicture join the thread before handing over a result, and Finish joins it and
 * drops what was not taken.
 */
#include "app/startupread.h"

#include "app/startfile.h"
#include "imageview/io/imageio.h"
#include "imageview/io/pictureformats.h"
#include "imageview/model/imageview.h"

#include <QFileInfo>

namespace app {

TStartupRead::TStartupRead(const QString& argument, const QString& programFolder) {
  // The same choice of file as the window's start makes.
  const TStartFile start = ChooseStartFile(argument, DefaultChartFileName(programFolder));
  // Made absolute here so it compares equal with the absolute name TakeChart is given.
  if (!start.chart.isEmpty()) fChartFile = QFileInfo(start.chart).absoluteFilePath();
  fPictureArgument = start.picture;
  if (!fChartFile.isEmpty()) {
    fChartView = std::make_unique<iv::TImageView>();
    fThread = std::thread([this] { fChart = ReadChart(fChartFile, *fChartView); });
  } else if (iv::ChooseOwnReader(fPictureArgument) && QFileInfo(fPictureArgument).isFile()) {
    StartDecoding();
  }
}

void TStartupRead::StartPictureRead() {
  // joinable is true when the constructor already began decoding, so the picture is not decoded
  // twice.
  if (fPictureArgument.isEmpty() || fThread.joinable() ||
      !iv::TImageIO::IsReadable(fPictureArgument) || !QFileInfo(fPictureArgument).isFile())
    return;
  StartDecoding();
}

void TStartupRead::StartDecoding() {
  fPictureFile = fPictureArgument;
  fPicture = std::make_unique<iv::TIVBitmap>();
  // Held as the picture of a new window's view is held.
  fPicture->SetLocation(iv::TIVLocation::ivTBitmap);
  fThread = std::thread([this] {
    try {
      fPictureLoad = iv::LoadPictureFile(fPictureFile, *fPicture);
    } catch (...) {
      // Kept for TakePicture to rethrow on the taking thread, since an exception escaping a
      // std::thread ends the program.
      fPictureError = std::current_exception();
    }
  });
}

void TStartupRead::Finish() {
  Wait();
  fChartView.reset();
  fPicture.reset();
}

TStartupRead::~TStartupRead() { Finish(); }

void TStartupRead::Wait() {
  if (fThread.joinable()) fThread.join();
}

std::optional<TChartRead> TStartupRead::TakeChart(const QString& absoluteFileName,
                                                  iv::TImageView& view) {
  if (!fChartView || absoluteFileName != fChartFile) return std::nullopt;
  Wait();
  view.TakeContent(*fChartView);
  fChartView.reset();
  return fChart;
}

std::optional<TStartupPicture> TStartupRead::TakePicture(const QString& fileName) {
  if (!fPicture || fileName != fPictureFile) return std::nullopt;
  Wait();
  if (fPictureError) {
    fPicture.reset();
    std::rethrow_exception(fPictureError);
  }
  return TStartupPicture{std::move(fPicture), fPictureLoad};
}

}  // namespace app
