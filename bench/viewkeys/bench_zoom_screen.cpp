// The keypad's zoom as the user sees it, from outside the program: the
// real program executed from its binary on an X server of the benchmark's
// own (Xvfb, 1920 x 1080) with a 24 MP default chart at 100 %, its window
// over the whole screen. Keypad − zooms out, keypad + back in; each key is
// timed from its release until the screen shows the full-quality frame the
// key leads to (learnt from a first run), not the preview before it.
//
// Every round starts the program afresh and times its first zoom-out (the
// reduced copies not built yet, the threads not woken yet), then a few
// later zooms in and out in the same process, the screen left to settle
// between keys. The baseline is the floor of the measurement: a rectangle
// the benchmark itself draws on the server, timed the same way until it
// shows. Min and median are reported as counters. Skipped without Xvfb.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "bench/common/keytoframe.h"
#include "bench/common/programfolder.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kRounds = 9;
constexpr int kLaterZooms = 3;  // zooms in and out after the first, each round

// The server first: the program set-up empties PATH, which starting Xvfb
// needs.
struct Fixture {
  bench::TXServer server{kScreenWidth, kScreenHeight};
  bench::TBenchProgram program{"bench_zoom_screen"};

  Fixture() {
    if (!server.Ready()) return;
    bench::PrepareProgramFolder(program, QStringLiteral(QV_PROGRAM_FILE),
                                bench::ChartPicture(6000, 4000, false), server.ScreenRect());
  }

  std::unique_ptr<bench::TProgramRun> Start() const {
    return std::make_unique<bench::TProgramRun>(
        server, program.FilePath(QStringLiteral("quenlivar")), QStringList{},
        QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")}, program.FilePath(QString()));
  }
};

// The frames after keypad − from 100 % and after keypad + back.
struct ZoomFrames {
  bench::TScreenPatches out;
  bench::TScreenPatches in;
};

std::optional<ZoomFrames> LearnZoomFrames(const Fixture& f) {
  const auto run = f.Start();
  std::this_thread::sleep_for(300ms);
  std::optional<bench::TScreenPatches> out =
      bench::LearnKeyFrame(f.server, bench::kKeyKeypadSubtract);
  if (!out) return std::nullopt;
  std::optional<bench::TScreenPatches> in = bench::LearnKeyFrame(f.server, bench::kKeyKeypadAdd);
  if (!in) return std::nullopt;
  return ZoomFrames{std::move(*out), std::move(*in)};
}

void BM_ZoomKeyReleaseToFinalFrame(benchmark::State& state) {
  static Fixture f;
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const std::optional<ZoomFrames> frames = LearnZoomFrames(f);
  if (!frames) {
    state.SkipWithError("the zoom did not show on screen");
    return;
  }
  std::vector<double> first, laterOut, laterIn;
  auto add = [&state](std::vector<double>& times, const std::optional<double>& ms) {
    if (ms)
      times.push_back(*ms);
    else
      state.SkipWithError("the zoomed frame did not show");
    return ms.has_value();
  };
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const auto run = f.Start();
      std::this_thread::sleep_for(300ms);
      if (!f.server.WaitUntilStill(700ms, 20s)) {
        state.SkipWithError("the program's window did not settle");
        return;
      }
      if (!add(first, bench::TimeKeyToFrame(f.server, bench::kKeyKeypadSubtract, frames->out)))
        return;
      for (int i = 0; i < kLaterZooms; ++i) {
        if (!add(laterIn, bench::TimeKeyToFrame(f.server, bench::kKeyKeypadAdd, frames->in)) ||
            !add(laterOut, bench::TimeKeyToFrame(f.server, bench::kKeyKeypadSubtract, frames->out)))
          return;
      }
    }
  }
  f.server.WaitUntilStill(200ms, 5s);
  const std::vector<double> floor = f.server.DrawingFloor(kRounds * kLaterZooms);
  state.counters["first_out_min_ms"] = bench::Min(first);
  state.counters["first_out_median_ms"] = bench::Median(first);
  state.counters["later_out_min_ms"] = bench::Min(laterOut);
  state.counters["later_out_median_ms"] = bench::Median(laterOut);
  state.counters["later_in_min_ms"] = bench::Min(laterIn);
  state.counters["later_in_median_ms"] = bench::Median(laterIn);
  state.counters["floor_min_ms"] = bench::Min(floor);
  state.counters["floor_median_ms"] = bench::Median(floor);
}

BENCHMARK(BM_ZoomKeyReleaseToFinalFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
