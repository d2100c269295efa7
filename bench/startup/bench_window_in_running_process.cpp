// A second main window inside a program that is already running, with the
// default chart of a 6000 x 4000 picture, until its first frame is painted
// (the window built, shown, the chart read and the window drawn), against
// the view state reader alone on the same file in the same run. The
// program's own start (exec, linking, Qt) is not in it: bench_startup
// times that. Each side counts its best round, the order swapped every round; the
// ratio is reported as a counter.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

#include "app/fMain.h"
#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "bench/common/silentdialogs.h"
#include "imageview/model/imageview.h"
#include "viewstate/stream.h"
#include "viewstate/viewstate.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The program folder, the desktop folders and PATH point into a temporary
// folder for the whole run, so that nothing reaches the real home.
struct Fixture {
  bench::TBenchProgram program{"bench_window_in_running_process"};

  Fixture() {
    auto form = NewForm();
    iv::TImageView& view = form->View();
    view.IVBitmap()->CopyFromTBitmap(bench::ChartPicture(6000, 4000, false));
    view.Update();
    form->ResetSelection();
    defaultChart = form->GetDefaultChartFileName();
    form->SaveChartState();
  }
  std::unique_ptr<app::TMainForm> NewForm() {
    auto form = std::make_unique<app::TMainForm>(std::make_unique<bench::TSilentDialogs>(&errors));
    // The update check stays out of the measurement.
    form->Timer1->stop();
    return form;
  }

  QString defaultChart;
  int errors = 0;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_SecondWindowInRunningProgramToFirstPaint(benchmark::State& state) {
  Fixture& f = Shared();
  double startupTime = std::numeric_limits<double>::max();
  double readerTime = std::numeric_limits<double>::max();
  bool startupFirst = true;
  for (auto _ : state) {
    for (int step = 0; step < 2; ++step) {
      if ((step == 0) == startupFirst) {
        const Clock::time_point start = Clock::now();
        auto form = f.NewForm();
        form->FormShow(QString());
        const QPixmap frame = form->grab();
        startupTime = std::min(startupTime, Seconds(start));
        if (form->View().IVBitmap()->Width() != 6000 || frame.isNull()) {
          state.SkipWithError("the default chart did not open");
          return;
        }
      } else {
        const Clock::time_point start = Clock::now();
        iv::TImageView view;
        vs::TFileStream stream(f.defaultChart, vs::TFileStream::Mode::OpenRead);
        stream.SetPosition(512);
        vs::LoadState(view, stream);
        readerTime = std::min(readerTime, Seconds(start));
      }
    }
    startupFirst = !startupFirst;
  }
  if (f.errors != 0) state.SkipWithError("the window reported an error");
  state.counters["startup_ms"] = 1000 * startupTime;
  state.counters["loadstate_ms"] = 1000 * readerTime;
  state.counters["ratio"] = startupTime / readerTime;
}

BENCHMARK(BM_SecondWindowInRunningProgramToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
