// Loading a 6000 x 4000 JPEG and PNG chart picture (white ground, grid
// lines, coloured cells) through the loader, file to finished bitmap,
// against a bare libjpeg-turbo / libspng decode loop of the same file into a
// plain buffer measured in the same run (counter "vs_bare": loader time /
// bare time; "bare_ms": the bare loop's time), and the peak
// memory a load takes above the process's level before it, in a fresh
// child process (counter "peak_vs_pixels": that growth / the picture's
// pixel bytes).

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <spng.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/chartpicture.h"
#include "imageview/io/imageio.h"
#include "imageview/model/ivbitmap.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Row y of the chart picture as r, g, b bytes.
void ChartRow(int y, std::vector<uint8_t>& rgb) {
  static const QImage chart = bench::ChartPicture(kWidth, kHeight, false);
  std::memcpy(rgb.data(), chart.constScanLine(y), rgb.size());
}

FILE* Open(const QString& path, const char* mode) {
  return std::fopen(QFile::encodeName(path).constData(), mode);
}

void WriteJpeg(const QString& path) {
  FILE* file = Open(path, "wb");
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(3 * kWidth);
  for (int y = 0; y < kHeight; ++y) {
    ChartRow(y, row);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

void WritePng(const QString& path) {
  FILE* file = Open(path, "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(3 * kWidth);
  for (int y = 0; y < kHeight; ++y) {
    ChartRow(y, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The pictures, written once into a temporary folder.
struct Pictures {
  QTemporaryDir dir;
  QString jpeg = dir.filePath("chart.jpg");
  QString png = dir.filePath("chart.png");
  Pictures() {
    WriteJpeg(jpeg);
    WritePng(png);
  }
};

const Pictures& ThePictures() {
  static const Pictures pictures;
  return pictures;
}

// A fresh b, g, r picture buffer, as a bare decoder would fill.
std::unique_ptr<uint8_t[]> NewPixels() {
  return std::unique_ptr<uint8_t[]>(new uint8_t[size_t{3} * kWidth * kHeight]);
}

// The baselines: the codecs' own decode loops into a fresh buffer.
void BareJpeg(const QString& path) {
  FILE* file = Open(path, "rb");
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  std::unique_ptr<uint8_t[]> pixels = NewPixels();
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[8];
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(8, info.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = pixels.get() + size_t{3} * kWidth * (first + i);
    jpeg_read_scanlines(&info, rows, count);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  benchmark::DoNotOptimize(pixels.get());
}

void BarePng(const QString& path) {
  FILE* file = Open(path, "rb");
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_file(ctx, file);
  spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE);
  std::unique_ptr<uint8_t[]> pixels = NewPixels();
  spng_row_info row{};
  while (spng_get_row_info(ctx, &row) == 0 &&
         spng_decode_row(ctx, pixels.get() + size_t{3} * kWidth * row.row_num,
                         size_t{3} * kWidth) == 0) {
  }
  spng_ctx_free(ctx);
  std::fclose(file);
  benchmark::DoNotOptimize(pixels.get());
}

void Load(const QString& path) {
  iv::TIVBitmap bitmap;
  if (!iv::LoadPictureFile(path, bitmap)) std::abort();
  benchmark::DoNotOptimize(bitmap.Bits());
}

double SecondsOf(void (*decode)(const QString&), const QString& path) {
  const auto start = std::chrono::steady_clock::now();
  decode(path);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration decodes the file both ways, the bare loop first; the
// reported time is the loader's.
void LoaderVsBare(benchmark::State& state, const QString& path, void (*bare)(const QString&)) {
  double loaderTotal = 0, bareTotal = 0;
  for (auto _ : state) {
    bareTotal += SecondsOf(bare, path);
    const double loader = SecondsOf(Load, path);
    loaderTotal += loader;
    state.SetIterationTime(loader);
  }
  state.counters["vs_bare"] = loaderTotal / bareTotal;
  state.counters["bare_ms"] = 1000.0 * bareTotal / static_cast<double>(state.iterations());
}

void BM_LoadJpeg(benchmark::State& state) { LoaderVsBare(state, ThePictures().jpeg, BareJpeg); }
void BM_LoadPng(benchmark::State& state) { LoaderVsBare(state, ThePictures().png, BarePng); }

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
int64_t StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key))) * 1024;
  return -1;
}

// Growth of the resident memory's peak while loading, measured in a child
// process whose peak starts at its resident size.
int64_t PeakGrowthOfLoad(const QString& path) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const int64_t before = StatusBytes("VmRSS:");
    if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {  // peak := resident now
      std::fputs("5", reset);
      std::fclose(reset);
    }
    Load(path);
    const int64_t growth = StatusBytes("VmHWM:") - before;
    const bool sent = write(channel[1], &growth, sizeof growth) == sizeof growth;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  int64_t growth = -1;
  if (read(channel[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(channel[0]);
  waitpid(child, nullptr, 0);
  return growth;
}

void PeakMemory(benchmark::State& state, const QString& path) {
  iv::TImageIO::ReadableExtensions();  // the format list is built before the child starts
  const double pixelBytes = 3.0 * kWidth * kHeight;
  double growth = 0;
  for (auto _ : state) growth = static_cast<double>(PeakGrowthOfLoad(path));
  state.counters["peak_vs_pixels"] = growth / pixelBytes;
  state.counters["peak_MiB"] = growth / (1024.0 * 1024.0);
}

void BM_PeakMemoryJpeg(benchmark::State& state) { PeakMemory(state, ThePictures().jpeg); }
void BM_PeakMemoryPng(benchmark::State& state) { PeakMemory(state, ThePictures().png); }

BENCHMARK(BM_LoadJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadPng)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeakMemoryJpeg)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryPng)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
