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

#include "bench/common/keytoframe.h"
#include "bench/common/screenprogram.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kRounds = 9;
constexpr int kLaterZooms = 3;  // zooms in and out after the first, each round

// The frames after keypad − from 100 % and after keypad + back.
struct ZoomFrames {
  bench::TScreenPatches out;
  bench::TScreenPatches in;
};

std::optional<ZoomFrames> LearnZoomFrames(const bench::TScreenProgram& f) {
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
  static bench::TScreenProgram f("bench_zoom_screen", QStringLiteral(QV_PROGRAM_FILE), kScreenWidth,
                                 kScreenHeight);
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
  bench::SetMinMedian(state, "first_out", first);
  bench::SetMinMedian(state, "later_out", laterOut);
  bench::SetMinMedian(state, "later_in", laterIn);
  bench::SetMinMedian(state, "floor", floor);
  bench::SetPieces(state, f.server);
}

BENCHMARK(BM_ZoomKeyReleaseToFinalFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
