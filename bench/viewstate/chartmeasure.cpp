/*
 * Measuring helpers for the chart benchmarks, using Linux proc files and clocks. TimeRounds runs
 * the baseline, an untimed prepare and our step in turn, recording wall and process processor time
 * of each; ReportRounds turns those lists into ratios and the manual iteration time. The zlib
 * helpers cut the layer's compressed data out of view state bytes and find its first flushed
 * piece.
 */
#include "chartmeasure.h"

#include "viewstate/rawbitmap.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <time.h>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Runs the step and adds its wall-clock and processor times to the lists.
void Timed(const std::function<void()>& step, std::vector<double>& wall, std::vector<double>& cpu) {
  // The processor clock is read outside the wall clock, so its span encloses the timed one.
  const double cpuStart = ProcessorSeconds();
  const Clock::time_point start = Clock::now();
  step();
  wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  cpu.push_back(ProcessorSeconds() - cpuStart);
}

// Takes the upper middle for an even count; expects at least one value, as Min does.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Min(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

int64_t StatusKiB(const char* key) {
  // stoll skips the spaces after the key and stops at the unit, giving kibibytes.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::string(key).size()));
  // No matching line.
  return -1;
}

double LoadAverage() {
  std::ifstream loadavg("/proc/loadavg");
  double load = 0;
  loadavg >> load;
  return load;
}

}  // namespace

// 96 MP and up get 5 rounds, 24 to 95 get 7, smaller charts 11.
int Rounds(int megapixels) { return megapixels >= 96 ? 5 : megapixels >= 24 ? 7 : 11; }

TRoundTimes TimeRounds(int rounds, const std::function<void()>& baseline,
                       const std::function<void()>& ours, const std::function<void()>& prepare) {
  TRoundTimes times;
  for (int round = 0; round < rounds; ++round) {
    Timed(baseline, times.baseline, times.baselineCpu);
    prepare();
    Timed(ours, times.ours, times.oursCpu);
  }
  return times;
}

void ReportRounds(benchmark::State& state, const TRoundTimes& times, const char* baselineName) {
  // Manual time is in seconds.
  state.SetIterationTime(Median(times.ours));
  state.counters["min_ratio"] = Min(times.ours) / Min(times.baseline);
  state.counters["median_ratio"] = Median(times.ours) / Median(times.baseline);
  state.counters["cpu_ratio"] = Min(times.oursCpu) / Min(times.baselineCpu);
  state.counters[std::string(baselineName) + "_ms"] = 1000 * Min(times.baseline);
  state.counters["ours_ms"] = 1000 * Min(times.ours);
  state.counters["load1"] = LoadAverage();
}

std::vector<uint8_t> RawBlockOf(const iv::TIVBitmap& bitmap) {
  std::vector<uint8_t> raw(static_cast<size_t>(vs::CalcRAWSize(bitmap)));
  vs::SaveRAWToBufferOrStream(bitmap, raw.data(), nullptr, false);
  return raw;
}

std::vector<uint8_t> ZlibPartOf(const std::vector<uint8_t>& state) {
  // The layers block's header (25 bytes), the record of an unnamed layer
  // (57) and its data position (8), then the data's byte count.
  const std::string magic = "PICTURELAYERS";
  const auto at = std::search(state.begin(), state.end(), magic.begin(), magic.end());
  // 25 + 57 + 8 = 90 bytes past the magic's start lies a 4-byte count in host byte order, then the
  // zlib data.
  const size_t data = static_cast<size_t>(at - state.begin()) + 90;
  int32_t size = 0;
  std::memcpy(&size, state.data() + data, 4);
  return {state.begin() + data + 4, state.begin() + data + 4 + size};
}

size_t FirstPieceEnd(const std::vector<uint8_t>& z) {
  constexpr uLong kPiece = 512 * 1024;
  std::vector<uint8_t> out(kPiece);
  z_stream s{};
  if (inflateInit(&s) != Z_OK) return 0;
  s.next_in = const_cast<Bytef*>(z.data());
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = out.data();
  s.avail_out = kPiece;
  size_t end = 0;
  // Block by block: the piece ends with the empty stored block of a flush.
  while (end == 0 && inflate(&s, Z_BLOCK) == Z_OK) {
    // Z_BLOCK returns at each block boundary; bit 128 of data_type marks a return right after an
    // end-of-block code, and an empty stored block ends in 00 00 FF FF. Only a boundary with
    // exactly 512 KiB out counts; stream end or an error stops with 0.
    const uint8_t* in = s.next_in;
    if (s.total_out == kPiece && (s.data_type & 128) && s.total_in >= 4 &&
        std::memcmp(in - 4, "\0\0\xFF\xFF", 4) == 0)
      end = s.total_in;
  }
  inflateEnd(&s);
  return end;
}

size_t Compress2(const std::vector<uint8_t>& raw, std::vector<uint8_t>& out) {
  out.resize(compressBound(static_cast<uLong>(raw.size())));
  uLongf size = static_cast<uLongf>(out.size());
  // size comes back as the compressed length; out keeps the bound's size.
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
  return size;
}

void Uncompress(const std::vector<uint8_t>& z, std::vector<uint8_t>& out) {
  // out must already hold the raw size.
  uLongf size = static_cast<uLongf>(out.size());
  uncompress(out.data(), &size, z.data(), static_cast<uLong>(z.size()));
}

double PeakBytesOf(const std::function<void()>& work) {
  // Writing 5 resets the peak resident size to the current one, so VmHWM afterwards covers only
  // the work; its gain over VmRSS, in KiB, is scaled to bytes.
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
  const int64_t before = StatusKiB("VmRSS:");
  work();
  return static_cast<double>(StatusKiB("VmHWM:") - before) * 1024.0;
}

}  // namespace bench
