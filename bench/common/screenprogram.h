#pragma once
// The real program on a screen of the benchmark's own: an Xvfb server of
// the given size, then a program folder with a copy of the program and its
// 24 MP default chart, the window over the whole screen. The server comes
// first: the program set-up empties PATH, which starting Xvfb needs.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/benchprogram.h"
#include "bench/common/xscreen.h"

namespace bench {

struct TScreenProgram {
  TXServer server;
  TBenchProgram program;

  // Nothing is prepared when the server is not Ready().
  TScreenProgram(const char* name, const QString& programFile, int width, int height);
  // Starts the program from its folder, on the X server.
  std::unique_ptr<TProgramRun> Start() const;
  // Starts it and waits until its window has settled; nothing (the program
  // ended) when the window did not settle within 20 s.
  std::unique_ptr<TProgramRun> StartSettled() const;
};

// Adds `ms` to `times`; without it, marks the benchmark skipped with
// `failure`. True when there was a time.
bool AddTime(benchmark::State& state, std::vector<double>& times, const std::optional<double>& ms,
             const char* failure);

// The counters "<name>_min_ms" and "<name>_median_ms" of `ms`.
void SetMinMedian(benchmark::State& state, const std::string& name, const std::vector<double>& ms);
// The counters "frames" and "pieces": the frames keys led to on `server`,
// and how many of them reached the screen in more than one piece.
void SetPieces(benchmark::State& state, const TXServer& server);

}  // namespace bench
