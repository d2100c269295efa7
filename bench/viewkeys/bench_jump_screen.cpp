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

#include "bench/common/keytoframe.h"
#include "bench/common/screenprogram.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 2160;
constexpr int kRuns = 8;
constexpr int kLaterJumps = 2;  // each way, after the first Home of a run

void BM_HomeEndKeyReleaseToFrame4K(benchmark::State& state) {
  static bench::TScreenProgram f("bench_jump_screen", QStringLiteral(QV_PROGRAM_FILE), kScreenWidth,
                                 kScreenHeight);
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  // After Home from the chart's last row, and after End back.
  const std::optional<bench::TKeyFrames> frames =
      bench::LearnKeyFrames(f, bench::kKeyHome, bench::kKeyEnd);
  if (!frames) {
    state.SkipWithError("the jump did not show on screen");
    return;
  }
  const char* const missing = "the jumped-to frame did not show";
  std::vector<double> first, home, end;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const auto run = f.StartSettled();
      if (!run) {
        state.SkipWithError("the program's window did not settle");
        return;
      }
      auto jump = [&](std::vector<double>& times, unsigned long key,
                      const bench::TScreenPatches& frame) {
        return bench::AddTime(state, times, bench::TimeKeyToFrame(f.server, key, frame), missing);
      };
      if (!jump(first, bench::kKeyHome, frames->first)) return;
      for (int j = 0; j < kLaterJumps; ++j) {
        if (!jump(end, bench::kKeyEnd, frames->second) ||
            !jump(home, bench::kKeyHome, frames->first))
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
