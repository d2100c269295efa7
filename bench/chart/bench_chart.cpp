// Opening and writing the chart of a 6000 x 4000 picture, each measured
// against the view state reader and writer alone on the same chart in the
// same run. The ratios are reported as counters; each side counts its best
// round, so that the machine's other work disturbs the ratio least.
#include "app/fMain.h"
#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "imageview/model/imageview.h"
#include "viewstate/stream.h"
#include "viewstate/viewstate.h"

#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Fixture {
  bench::TBenchProgram program{"bench_chart"};
  std::unique_ptr<app::TMainForm> form;
  QString chart;
  QString viewState;

  Fixture() {
    form = std::make_unique<app::TMainForm>();
    form->Timer1->stop();
    form->resize(734, 410);
    iv::TImageView& view = form->View();
    view.IVBitmap()->CopyFromTBitmap(bench::ChartPicture(6000, 4000, true));
    view.Update();
    form->ResetSelection();
    chart = program.FilePath(QStringLiteral("big.chart"));
    viewState = program.FilePath(QStringLiteral("big.viewstate"));
    form->FFilename = chart;
    form->SaveChartState();
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Runs the view state's own step and the window's step in turn, the order
// swapped every round, and reports each side's best round and their ratio.
template <typename Baseline, typename Chart>
void Compare(benchmark::State& state, Baseline baseline, Chart chart) {
  double baselineTime = std::numeric_limits<double>::max();
  double chartTime = std::numeric_limits<double>::max();
  bool chartFirst = false;
  for (auto _ : state) {
    for (int step = 0; step < 2; ++step) {
      const bool runChart = (step == 0) == chartFirst;
      const Clock::time_point start = Clock::now();
      if (runChart) chart();
      else baseline();
      double& best = runChart ? chartTime : baselineTime;
      best = std::min(best, Seconds(start));
    }
    chartFirst = !chartFirst;
  }
  state.counters["chart_ms"] = 1000 * chartTime;
  state.counters["viewstate_ms"] = 1000 * baselineTime;
  state.counters["ratio"] = chartTime / baselineTime;
}

void BM_ChartWrite(benchmark::State& state) {
  Fixture& f = Shared();
  Compare(
      state,
      [&] {
        vs::TFileStream stream(f.viewState, vs::TFileStream::Mode::Create);
        stream.SetPosition(512);
        vs::SaveState(f.form->View(), stream);
      },
      [&] { f.form->SaveChartState(); });
}

void BM_ChartOpen(benchmark::State& state) {
  Fixture& f = Shared();
  Compare(
      state,
      [&] {
        iv::TImageView& view = f.form->View();
        view.ResetState();
        vs::TFileStream stream(f.chart, vs::TFileStream::Mode::OpenRead);
        stream.SetPosition(512);
        vs::LoadState(view, stream);
      },
      [&] { f.form->LoadChartState(); });
}

BENCHMARK(BM_ChartWrite)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ChartOpen)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
