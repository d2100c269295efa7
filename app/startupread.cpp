#include "app/startupread.h"

#include "imageview/io/imageio.h"
#include "imageview/io/pictureformats.h"
#include "imageview/model/imageview.h"
#include "support/errors.h"
#include "viewstate/fields.h"
#include "viewstate/stream.h"
#include "viewstate/viewstate.h"

#include <QFileInfo>

namespace app {

namespace {

// A read error of the chart: names the file and what of it was damaged.
vok::EReadError ChartReadError(const QString& fileName, const QString& reason) {
  return vok::EReadError(
      QStringLiteral("Cannot read file \"%1\". %2 The file is kept as a .bak copy beside it "
                     "when the chart is written.")
          .arg(QFileInfo(fileName).absoluteFilePath(), reason));
}

// Why a chart whose header is whole gave no whole view state.
QString UnreadStateReason(const std::optional<TChartHeader>& header, vs::TStream& file) {
  if (StartsWithViewState(file)) return vs::LayersDamagedMessage();
  if (!header) return QStringLiteral("The file is not a chart, or the chart is damaged.");
  return QStringLiteral("The chart's data after its header are missing or damaged.");
}

}  // namespace

TChartRead ReadChart(const QString& fileName, iv::TImageView& view) {
  TChartRead read;
  try {
    vs::TFileStream file(fileName, vs::TFileStream::Mode::OpenRead);
    TChartHeaderBytes bytes{};
    const int64_t headerBytes = file.Read(bytes.data(), kChartHeaderSize);
    read.header = DecodeChartHeader(bytes.data(), headerBytes);
    file.SetPosition(kChartHeaderSize);
    // A view state that was not read whole leaves the chart unread, so that
    // the next write keeps it aside. A file that ends inside its header
    // holds no chart to lose and is kept aside by the write itself.
    if (!vs::LoadState(view, file) && headerBytes == kChartHeaderSize)
      throw vok::EReadError(UnreadStateReason(read.header, file));
  } catch (const vok::EFOpenError&) {
    read.error = std::current_exception();  // names the file already
  } catch (const vok::Exception& error) {
    read.error = std::make_exception_ptr(ChartReadError(fileName, error.Message()));
  } catch (const std::exception& error) {
    read.error =
        std::make_exception_ptr(ChartReadError(fileName, QString::fromLocal8Bit(error.what())));
  } catch (...) {
    read.error = std::current_exception();
  }
  return read;
}

TStartupRead::TStartupRead(const QString& argument, const QString& programFolder) {
  // The same choice of file as the window's start makes.
  if (argument.isEmpty()) {
    const QString defaultChart = programFolder + QStringLiteral("default.chart");
    if (QFileInfo::exists(defaultChart)) fChartFile = QFileInfo(defaultChart).absoluteFilePath();
  } else if (IsChartFileName(argument)) {
    fChartFile = QFileInfo(argument).absoluteFilePath();
  } else {
    fPictureArgument = argument;
  }
  if (!fChartFile.isEmpty()) {
    fChartView = std::make_unique<iv::TImageView>();
    fThread = std::thread([this] { fChart = ReadChart(fChartFile, *fChartView); });
  } else if (iv::ChooseOwnReader(fPictureArgument) && QFileInfo(fPictureArgument).isFile()) {
    StartDecoding();
  }
}

void TStartupRead::StartPictureRead() {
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
      iv::LoadPictureFile(fPictureFile, *fPicture);
    } catch (...) {
      fPictureError = std::current_exception();
    }
  });
}

TStartupRead::~TStartupRead() { Wait(); }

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

bool TStartupRead::TakePicture(const QString& fileName, iv::TImageView& view) {
  if (!fPicture || fileName != fPictureFile) return false;
  Wait();
  std::unique_ptr<iv::TIVBitmap>& shown = view.CurrentLayer().Bitmap;
  fPicture->SetLocation(shown->Location());
  shown = std::move(fPicture);
  view.Update();
  if (fPictureError) std::rethrow_exception(fPictureError);
  return true;
}

}  // namespace app
