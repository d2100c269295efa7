// Writing and reading the view state of a large chart, against zlib's own
// compress2 (default level) and uncompress on the same data.

#include "viewstate/rawbitmap.h"
#include "viewstate/viewstate.h"

#include "imageview/model/imageview.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A 6000 x 4000 chart: white ground, a grid, coloured symbols, some noise.
void DrawChart(iv::TImageView& view) {
  constexpr int kW = 6000, kH = 4000, kCell = 20;
  iv::TIVBitmap& bitmap = *view.IVBitmap();
  bitmap.Allocate(kW, kH, iv::TIVPixelFormat::iv24RGB);
  std::mt19937 rng(42);
  const uint8_t colours[5][3] = {{40, 40, 200}, {30, 160, 30}, {200, 60, 60}, {20, 20, 20}, {0, 180, 220}};
  std::vector<int> symbols((kW / kCell) * (kH / kCell));
  for (int& s : symbols) s = static_cast<int>(rng() % 8);  // 0..2: empty cell
  for (int y = 0; y < kH; ++y) {
    uint8_t* row = bitmap.GetScanLine(y);
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = row + 3 * x;
      const int cx = x % kCell, cy = y % kCell;
      const int symbol = symbols[(y / kCell) * (kW / kCell) + x / kCell];
      if (cx == 0 || cy == 0) {
        p[0] = p[1] = p[2] = (x % (kCell * 10) == 0 || y % (kCell * 10) == 0) ? 60 : 150;
      } else if (symbol > 2 && cx > 4 && cx < 16 && cy > 4 && cy < 16 &&
                 (symbol % 2 == 0 || cx == cy || cx == kCell - cy)) {
        std::copy(colours[symbol - 3], colours[symbol - 3] + 3, p);
      } else {
        p[0] = p[1] = p[2] = 255;
      }
      if (rng() % 50 == 0) p[rng() % 3] ^= static_cast<uint8_t>(rng() % 16);
    }
  }
  view.Update();
}

std::vector<uint8_t> RawBlockOf(const iv::TIVBitmap& bitmap) {
  std::vector<uint8_t> raw(static_cast<size_t>(vs::CalcRAWSize(bitmap)));
  vs::SaveRAWToBufferOrStream(bitmap, raw.data(), nullptr, false);
  return raw;
}

// The view state stream's zlib data: after the record and the layer record.
std::vector<uint8_t> ZlibPartOf(const std::vector<uint8_t>& state) {
  const std::string magic = "PICTURELAYERS";
  const auto at = std::search(state.begin(), state.end(), magic.begin(), magic.end());
  const size_t data = static_cast<size_t>(at - state.begin()) + 90;
  int32_t z = 0;
  std::memcpy(&z, state.data() + data, 4);
  return {state.begin() + data + 4, state.begin() + data + 4 + z};
}

int64_t StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::string(key).size()));
  return -1;
}

void BM_SaveStateVsCompress2(benchmark::State& state) {
  iv::TImageView view;
  DrawChart(view);
  const std::vector<uint8_t> raw = RawBlockOf(*view.IVBitmap());
  std::vector<uint8_t> plain(compressBound(static_cast<uLong>(raw.size())));
  double ours = 0, baseline = 0;
  size_t ourSize = 0, plainSize = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    uLongf n = static_cast<uLongf>(plain.size());
    compress2(plain.data(), &n, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
    baseline += Seconds(start);
    plainSize = n;

    start = Clock::now();
    vs::TMemoryStream stream;
    vs::SaveState(view, stream);
    const double t = Seconds(start);
    ours += t;
    state.SetIterationTime(t);
    ourSize = ZlibPartOf(stream.Data()).size();
  }
  state.counters["time_vs_compress2"] = ours / baseline;
  state.counters["size_vs_compress2"] = static_cast<double>(ourSize) / static_cast<double>(plainSize);
}
BENCHMARK(BM_SaveStateVsCompress2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadStateVsUncompress(benchmark::State& state) {
  std::vector<uint8_t> saved;
  int64_t rawSize = 0;
  {
    iv::TImageView view;
    DrawChart(view);
    vs::TMemoryStream stream;
    vs::SaveState(view, stream);
    saved = std::move(stream.Data());
    rawSize = vs::CalcRAWSize(*view.IVBitmap());
  }
  const std::vector<uint8_t> z = ZlibPartOf(saved);
  std::vector<uint8_t> out(static_cast<size_t>(rawSize));
  iv::TImageView view;
  double ours = 0, baseline = 0, peakOverFinal = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    uLongf n = static_cast<uLongf>(out.size());
    uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size()));
    baseline += Seconds(start);

    view.ResetState();
    vs::TMemoryStream stream(saved);
    std::ofstream("/proc/self/clear_refs") << "5";  // peak RSS from here on
    start = Clock::now();
    vs::LoadState(view, stream);
    const double t = Seconds(start);
    ours += t;
    state.SetIterationTime(t);
    peakOverFinal = std::max(peakOverFinal, (StatusKiB("VmHWM:") - StatusKiB("VmRSS:")) / 1024.0);
  }
  state.counters["time_vs_uncompress"] = ours / baseline;
  state.counters["peak_over_final_MiB"] = peakOverFinal;
  state.counters["compressed_MiB"] = static_cast<double>(z.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadStateVsUncompress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
