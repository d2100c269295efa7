#pragma once
// What the chart benchmarks measure with: rounds timed in turn against
// zlib's own compress2 and uncompress of the same bytes, their fastest and
// median ratios, the zlib data inside a written view state, and the peak
// resident memory of a stretch of work.

#include "imageview/model/ivbitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace bench {

// Rounds for a chart of that many megapixels: fewer for larger ones.
int Rounds(int megapixels);

// Times of `rounds` rounds, each running `baseline` and then `ours`, with
// `prepare` (not timed) before `ours`.
struct TRoundTimes {
  std::vector<double> baseline, ours;
  // Processor time of all threads of the process, likewise.
  std::vector<double> baselineCpu, oursCpu;
};
TRoundTimes TimeRounds(int rounds, const std::function<void()>& baseline,
                       const std::function<void()>& ours,
                       const std::function<void()>& prepare = [] {});
// Sets the counters min_ratio and median_ratio (ours over the baseline),
// cpu_ratio (processor time of the least costly rounds: the ratio on one
// core), <baselineName>_ms and ours_ms (fastest rounds) and load1, and the
// state's time to our median round.
void ReportRounds(benchmark::State& state, const TRoundTimes& times, const char* baselineName);

// The raw bitmap block of the bitmap: what the chart's zlib data hold.
std::vector<uint8_t> RawBlockOf(const iv::TIVBitmap& bitmap);
// The zlib data of the only layer of view state bytes (which may follow
// a chart's header).
std::vector<uint8_t> ZlibPartOf(const std::vector<uint8_t>& state);

// Where the first piece of zlib data written in pieces ends: the offset
// just past the flush marker after its first 512 KiB; 0 when there is none.
size_t FirstPieceEnd(const std::vector<uint8_t>& z);

// compress2 at zlib's default level and uncompress, into `out`.
size_t Compress2(const std::vector<uint8_t>& raw, std::vector<uint8_t>& out);
void Uncompress(const std::vector<uint8_t>& z, std::vector<uint8_t>& out);

// Peak resident memory that `work` adds to what the process held before,
// in bytes.
double PeakBytesOf(const std::function<void()>& work);

}  // namespace bench
