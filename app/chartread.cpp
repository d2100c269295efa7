#include "app/chartread.h"

#include "imageview/model/imageview.h"
#include "support/errors.h"
#include "viewstate/stream.h"
#include "viewstate/viewstate.h"

namespace app {

namespace {

// A read error of the chart: names the file and what of it was damaged.
vok::EReadError ChartReadError(const QString& fileName, const QString& reason) {
  return vok::EReadError(vok::CannotReadChartMessage(fileName, reason));
}

// Why a chart whose header is whole gave no whole view state.
QString UnreadStateReason(const std::optional<TChartHeader>& header, vs::TStream& file) {
  if (StartsWithViewState(file)) return vok::LayersDamagedMessage();
  if (!header) return vok::NotAChartMessage();
  return vok::NoViewStateMessage();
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
    if (!head.whole) throw vok::EReadError(vok::ChartCutInHeaderMessage());
    file.SetPosition(kChartHeaderSize);
    if (!vs::LoadState(view, file)) throw vok::EReadError(UnreadStateReason(read.header, file));
    if (!read.header) throw vok::EReadError(vok::NotAChartMessage());
  } catch (const vok::EFOpenError&) {
    read.error = std::current_exception();  // names the file already
  } catch (const std::exception& error) {
    read.error = std::make_exception_ptr(ChartReadError(fileName, vok::ErrorMessage(error)));
  } catch (...) {
    read.error = std::current_exception();
  }
  return read;
}

}  // namespace app
