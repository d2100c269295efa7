// Home and End as the user sees them on a 4K screen, from outside the
// program: the real program executed from its binary on an X server of the
// benchmark's own (Xvfb, 3840 x 2160) with a 24 MP default chart at 100 %,
// its window over the whole screen. The band starts at the chart's last
// row, as a new chart's does; Home takes it to the top, End back to the
// bottom, and the view scrolls with it, so every pixel of the view is drawn
// again. Each key is timed from its release until the screen shows the
// frame the key leads to (learnt from a first run), the screen left to
// settle between keys. The baseline is the floor of the measurement: a
// rectangle the benchmark itself draws on the server, timed the same way
// until it shows. Min and median are reported as counters. Skipped without
// Xvfb.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench/common/keytoframe.h"
#include "bench/common/screenprogram.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 2160;
constexpr int kJumps = 15;  // each way

void BM_HomeEndKeyReleaseToFrame4K(benchmark::State& state) {
  static bench::TScreenProgram f("bench_jump_screen", QStringLiteral(QV_PROGRAM_FILE), kScreenWidth,
                                 kScreenHeight);
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  std::vector<double> home, end;
  {
    const auto run = f.Start();
    std::this_thread::sleep_for(300ms);
    const std::optional<bench::TScreenPatches> top =
        bench::LearnKeyFrame(f.server, bench::kKeyHome);
    const std::optional<bench::TScreenPatches> bottom =
        top ? bench::LearnKeyFrame(f.server, bench::kKeyEnd) : std::nullopt;
    if (!bottom) {
      state.SkipWithError("the jump did not show on screen");
      return;
    }
    for (auto _ : state) {
      for (int i = 0; i < kJumps; ++i) {
        const std::optional<double> up = bench::TimeKeyToFrame(f.server, bench::kKeyHome, *top);
        const std::optional<double> down =
            up ? bench::TimeKeyToFrame(f.server, bench::kKeyEnd, *bottom) : std::nullopt;
        if (!down) {
          state.SkipWithError("the jumped-to frame did not show");
          return;
        }
        home.push_back(*up);
        end.push_back(*down);
      }
    }
  }
  f.server.WaitUntilStill(200ms, 5s);
  const std::vector<double> floor = f.server.DrawingFloor(kJumps);
  bench::SetMinMedian(state, "home", home);
  bench::SetMinMedian(state, "end", end);
  bench::SetMinMedian(state, "floor", floor);
}

BENCHMARK(BM_HomeEndKeyReleaseToFrame4K)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
