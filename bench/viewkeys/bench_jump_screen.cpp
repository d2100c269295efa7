// Home and End as the user sees them on a 4K screen, from outside the
// program: the real program executed from its binary on an X server of the
// benchmark's own (Xvfb, 3840 x 2160) with a 24 MP default chart at 100 %,
// its window over the whole screen. The band starts at the chart's last
// row, as a new chart's does; Home takes it to the top, End back to the
// bottom, and the view scrolls with it, so every pixel of the view is drawn
// again. Each key is timed from its release until the screen shows the
// frame the key leads to (learnt from a first run), the screen left to
// settle between keys; the first Home of each of several runs is reported
// apart from the later keys. The baseline is the floor of the measurement:
// a rectangle the benchmark itself draws on the server, timed the same way
// until it shows. Min and median are reported as counters, with the frames
// that reached the screen in more than one piece. Skipped without Xvfb.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/common/keytoframe.h"
#include "bench/common/screenprogram.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 2160;
constexpr int kRuns = 8;
constexpr int kLaterJumps = 2;  // each way, after the first Home of a run

// The frames after Home from the chart's last row and after End back.
struct JumpFrames {
  bench::TScreenPatches top;
  bench::TScreenPatches bottom;
};

std::optional<JumpFrames> LearnJumpFrames(const bench::TScreenProgram& f) {
  const auto run = f.Start();
  std::this_thread::sleep_for(300ms);
  std::optional<bench::TScreenPatches> top = bench::LearnKeyFrame(f.server, bench::kKeyHome);
  if (!top) return std::nullopt;
  std::optional<bench::TScreenPatches> bottom = bench::LearnKeyFrame(f.server, bench::kKeyEnd);
  if (!bottom) return std::nullopt;
  return JumpFrames{std::move(*top), std::move(*bottom)};
}

void BM_HomeEndKeyReleaseToFrame4K(benchmark::State& state) {
  static bench::TScreenProgram f("bench_jump_screen", QStringLiteral(QV_PROGRAM_FILE), kScreenWidth,
                                 kScreenHeight);
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const std::optional<JumpFrames> frames = LearnJumpFrames(f);
  if (!frames) {
    state.SkipWithError("the jump did not show on screen");
    return;
  }
  std::vector<double> first, home, end;
  auto add = [&state](std::vector<double>& times, const std::optional<double>& ms) {
    if (ms)
      times.push_back(*ms);
    else
      state.SkipWithError("the jumped-to frame did not show");
    return ms.has_value();
  };
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const auto run = f.Start();
      std::this_thread::sleep_for(300ms);
      if (!f.server.WaitUntilStill(700ms, 20s)) {
        state.SkipWithError("the program's window did not settle");
        return;
      }
      if (!add(first, bench::TimeKeyToFrame(f.server, bench::kKeyHome, frames->top))) return;
      for (int j = 0; j < kLaterJumps; ++j) {
        if (!add(end, bench::TimeKeyToFrame(f.server, bench::kKeyEnd, frames->bottom)) ||
            !add(home, bench::TimeKeyToFrame(f.server, bench::kKeyHome, frames->top)))
          return;
      }
    }
  }
  f.server.WaitUntilStill(200ms, 5s);
  const std::vector<double> floor = f.server.DrawingFloor(kRuns);
  std::vector<double> all = first;
  all.insert(all.end(), home.begin(), home.end());
  all.insert(all.end(), end.begin(), end.end());
  bench::SetMinMedian(state, "first_home", first);
  bench::SetMinMedian(state, "home", home);
  bench::SetMinMedian(state, "end", end);
  bench::SetMinMedian(state, "all", all);
  bench::SetMinMedian(state, "floor", floor);
  bench::SetPieces(state, f.server);
}

BENCHMARK(BM_HomeEndKeyReleaseToFrame4K)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
