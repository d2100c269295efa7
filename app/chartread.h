#pragma once
// Reading a chart state file into a view: its header and the view state
// behind it. Every chart the window opens is read here, the start-up chart
// on a thread of its own.

#include "app/chartfile.h"

#include <QString>

#include <exception>
#include <optional>

namespace iv {
class TImageView;
}  // namespace iv

namespace app {

// What reading a chart gave besides the view state: the header (empty when
// not recognised) and what the read threw (the view then holds what was
// read by then).
struct TChartRead {
  std::optional<TChartHeader> header;
  std::exception_ptr error;
};

// Reads the chart state file's header and its view state into `view`.
TChartRead ReadChart(const QString& fileName, iv::TImageView& view);

}  // namespace app
