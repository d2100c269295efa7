// The keypad's zoom as the user sees it, from outside the program: the
// real program executed from its binary on an X server of the benchmark's
// own (Xvfb, 1920 x 1080) with a 24 MP default chart at 100 %, its window
// over the whole screen. Each key is timed from its release until the
// screen shows the full-quality frame the key leads to (learnt from a first
// run of the same keys), not the preview before it.
//
// - A walk over every level the keypad reaches from 100 %: down to 1 %
//   and back, then up to 400 % and back, each key pressed once the screen
//   has settled. Every round starts the program afresh; the rounds take
//   turns to go down first or up first, so that the first zoom-out and the
//   first zoom-in of a process (the threads not woken yet, nothing built
//   ahead for them) are timed apart from the same zooms later in a process.
// - A zoom right after the first frame: the program started afresh, the
//   key pressed as soon as the middle of the screen shows the first frame
//   (the press within a few milliseconds of it, the release 20 ms later,
//   before spare time has built much), keypad − and keypad + in turn.
//
// The baseline is the floor of the measurement: a rectangle the benchmark
// itself draws on the server, timed the same way until it shows. Counters,
// min and median in milliseconds: "first_out", "first_in" (the first key
// of a settled process), "early_out", "early_in" (right after the first
// frame; "early_gap" from the first frame to the press), "z<from>_<to>"
// for each step of the walks after the first key, "floor". Skipped
// without Xvfb.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <thread>

#include "bench/common/keytoframe.h"
#include "bench/common/screenprogram.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kWalkRounds = 6;   // three going down first, three going up first
constexpr int kEarlyRounds = 10;  // five with keypad −, five with keypad +

// The zoom levels the keypad steps through from 100 % with this chart and
// screen: down to 1 %, with the stop where the whole picture fits ("fit",
// between 50 % and 25 %), and up to 400 %.
const char* const kDown[] = {"75", "50", "fit", "25", "20", "15", "10", "5", "1"};
const char* const kUp[] = {"125", "150", "175", "200", "225", "250", "275", "300", "400"};

struct Step {
  unsigned long key;
  std::string name;  // "z<from>_<to>"
};

// Down to 1 % and back to 100 %, then up to 400 % and back; or up first.
std::vector<Step> Walk(bool downFirst) {
  auto go = [](const auto& levels, unsigned long there, unsigned long back) {
    std::vector<Step> steps;
    std::string from = "100";
    auto to = [&](unsigned long key, const std::string& level) {
      steps.push_back({key, "z" + from + "_" + level});
      from = level;
    };
    for (const char* level : levels) to(there, level);
    for (auto it = std::rbegin(levels) + 1; it != std::rend(levels); ++it) to(back, *it);
    to(back, "100");
    return steps;
  };
  std::vector<Step> walk = go(kDown, bench::kKeyKeypadSubtract, bench::kKeyKeypadAdd);
  std::vector<Step> up = go(kUp, bench::kKeyKeypadAdd, bench::kKeyKeypadSubtract);
  walk.insert(downFirst ? walk.end() : walk.begin(), up.begin(), up.end());
  return walk;
}

// The frame after each step of the walk, learnt on a settled screen.
std::optional<std::vector<bench::TScreenPatches>> LearnWalk(const bench::TScreenProgram& f,
                                                            const std::vector<Step>& walk) {
  const auto run = f.Start();
  std::this_thread::sleep_for(300ms);
  std::vector<bench::TScreenPatches> frames;
  for (const Step& step : walk) {
    std::optional<bench::TScreenPatches> frame = bench::LearnKeyFrame(f.server, step.key);
    if (!frame) return std::nullopt;
    frames.push_back(std::move(*frame));
  }
  return frames;
}

// A patch at the middle of the screen, in the view, as the settled first
// frame of a fresh start shows it: polled alone, it tells the first frame
// within a fraction of a millisecond.
struct FirstFrame {
  QRect area;
  std::vector<uint32_t> pixels;

  // Polls until the patch shows the first frame; false after `limit`.
  bool WaitFor(const bench::TXServer& server, std::chrono::milliseconds limit) const {
    const bench::Clock::time_point deadline = bench::Clock::now() + limit;
    while (bench::Clock::now() < deadline)
      if (server.Grab(area) == pixels) return true;
    return false;
  }
};

std::optional<FirstFrame> LearnFirstFrame(const bench::TScreenProgram& f) {
  const QRect area(f.server.ScreenRect().center() - QPoint(32, 32), QSize(64, 64));
  f.server.WaitUntilStill(200ms, 5s);
  const std::vector<uint32_t> empty = f.server.Grab(area);
  const auto run = f.StartSettled();
  if (!run) return std::nullopt;
  FirstFrame frame{area, f.server.Grab(area)};
  if (frame.pixels == empty) return std::nullopt;
  return frame;
}

void BM_ZoomKeyReleaseToFinalFrame(benchmark::State& state) {
  static bench::TScreenProgram f("bench_zoom_screen", QStringLiteral(QV_PROGRAM_FILE), kScreenWidth,
                                 kScreenHeight);
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const std::vector<Step> walks[] = {Walk(true), Walk(false)};
  std::optional<std::vector<bench::TScreenPatches>> frames[] = {LearnWalk(f, walks[0]),
                                                               LearnWalk(f, walks[1])};
  const std::optional<FirstFrame> firstFrame = LearnFirstFrame(f);
  if (!frames[0] || !frames[1] || !firstFrame) {
    state.SkipWithError("a zoom did not show on screen");
    return;
  }
  std::map<std::string, std::vector<double>> times;
  for (auto _ : state) {
    for (int round = 0; round < kWalkRounds; ++round) {
      const int w = round % 2;
      const auto run = f.StartSettled();
      if (!run) {
        state.SkipWithError("the program's window did not settle");
        return;
      }
      for (size_t i = 0; i < walks[w].size(); ++i) {
        const std::optional<double> ms =
            bench::TimeKeyToFrame(f.server, walks[w][i].key, (*frames[w])[i]);
        if (!ms) {
          state.SkipWithError("the zoomed frame did not show");
          return;
        }
        times[i > 0 ? walks[w][i].name : w == 0 ? "first_out" : "first_in"].push_back(*ms);
      }
    }
    for (int round = 0; round < kEarlyRounds; ++round) {
      const bool out = round % 2 == 0;
      const Step& step = walks[out ? 0 : 1].front();
      f.server.WaitUntilStill(200ms, 5s);
      f.server.ForgetChanges();
      const auto run = f.Start();
      if (!firstFrame->WaitFor(f.server, 20s)) {
        state.SkipWithError("the first frame did not show");
        return;
      }
      const std::optional<bench::Clock::time_point> shown = f.server.LastChange();
      f.server.ForgetChanges();
      const bench::Clock::time_point pressed = bench::Clock::now();
      const bench::Clock::time_point released = f.server.PressAndRelease(step.key, 20ms);
      const std::optional<bench::Clock::time_point> zoomed =
          (*frames[out ? 0 : 1]).front().WaitForMatch(5s);
      if (!zoomed) {
        state.SkipWithError("the early zoom did not show");
        return;
      }
      if (shown) times["early_gap"].push_back(bench::Milliseconds(*shown, pressed));
      times[out ? "early_out" : "early_in"].push_back(bench::Milliseconds(released, *zoomed));
    }
  }
  f.server.WaitUntilStill(200ms, 5s);
  times["floor"] = f.server.DrawingFloor(kWalkRounds * 3);
  for (const auto& [name, ms] : times) bench::SetMinMedian(state, name, ms);
  bench::SetPieces(state, f.server);
}

BENCHMARK(BM_ZoomKeyReleaseToFinalFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
