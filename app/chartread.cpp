#include "app/chartread.h"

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

const QString kNoChartReason = QStringLiteral("The file is not a chart, or the chart is damaged.");

// Why a chart whose header is whole gave no whole view state.
QString UnreadStateReason(const std::optional<TChartHeader>& header, vs::TStream& file) {
  if (StartsWithViewState(file)) return vs::LayersDamagedMessage();
  if (!header) return kNoChartReason;
  return QStringLiteral("The chart's data after its header are missing or damaged.");
}

}  // namespace

TChartRead ReadChart(const QString& fileName, iv::TImageView& view) {
  TChartRead read;
  try {
    vs::TFileStream file(fileName, vs::TFileStream::Mode::OpenRead);
    const TChartHeaderRead head = ReadChartHeader(file);
    read.header = head.header;
    // A chart that was not read whole is reported and left unread, so that
    // the next write keeps it aside: one that ends inside its header, one
    // whose view state is damaged, and one whose header is not recognised
    // (the view keeps what its view state gave).
    if (!head.whole) throw vok::EReadError(QStringLiteral("The chart ends inside its header."));
    file.SetPosition(kChartHeaderSize);
    if (!vs::LoadState(view, file)) throw vok::EReadError(UnreadStateReason(read.header, file));
    if (!read.header) throw vok::EReadError(kNoChartReason);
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

}  // namespace app
