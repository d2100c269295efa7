// A row step as the user sees it, from outside the program: the real
// program executed from its binary on an X server of the benchmark's own
// (Xvfb, 1920 x 1080) with a 24 MP default chart, its window over the whole
// screen. The band starts at the chart's last row, as a new chart's does;
// each step sends the Up key through XTEST and times from the
// key's release until a strip of the screen across the view shows changed
// pixels (polled with XGetImage); the screen is left to settle between
// steps. The baseline, measured in the same run, is the floor of that
// measurement: a rectangle the benchmark itself draws on the server, timed
// the same way until it shows. Min and median are reported as counters.
// Skipped without Xvfb.
#include <benchmark/benchmark.h>

#include "bench/common/screenprogram.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kSteps = 25;

void BM_RowStepKeyReleaseToScreen(benchmark::State& state) {
  static bench::TScreenProgram f("bench_rowstep_screen", QStringLiteral(QV_PROGRAM_FILE),
                                 kScreenWidth, kScreenHeight);
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  std::vector<double> steps;
  {
    const auto run = f.StartSettled();
    if (!run) {
      state.SkipWithError("the program's window did not settle");
      return;
    }
    // A strip down the middle of the view, below the title bar and panel.
    const QRect strip(kScreenWidth / 2, 100, 4, kScreenHeight - 120);
    for (auto _ : state) {
      for (int i = 0; i < kSteps; ++i) {
        const std::vector<uint32_t> before = f.server.Grab(strip);
        f.server.ForgetChanges();
        const bench::Clock::time_point released = f.server.PressAndRelease(bench::kKeyUp, 20ms);
        const std::optional<bench::Clock::time_point> shown =
            f.server.WaitForChange(strip, before, 5s);
        if (!shown) {
          state.SkipWithError("the band did not move on screen");
          return;
        }
        steps.push_back(bench::Milliseconds(released, *shown));
        f.server.WaitUntilStill(150ms, 5s);
        f.server.CountFrame();
      }
    }
  }
  f.server.WaitUntilStill(200ms, 5s);
  const std::vector<double> floor = f.server.DrawingFloor(kSteps);
  bench::SetMinMedian(state, "step", steps);
  bench::SetMinMedian(state, "floor", floor);
  state.counters["ratio_median"] = bench::Median(steps) / bench::Median(floor);
  bench::SetPieces(state, f.server);
}

BENCHMARK(BM_RowStepKeyReleaseToScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
