// Writing and reading the view state of charts as the program writes them
// (a chart-like picture with the band selected) at 6, 24 and 96 megapixels,
// against zlib's own compress2 (default level) and uncompress of the same
// bytes in the same run, round by round in turn. The peak memory of a whole
// run with a chart (drawing it, writing it to a file, emptying the view and
// reading the file back) is given in pixel bytes of the picture.
// The 96 MP chart the real program wrote at its close (of a PNG file of the
// benchmarks' chart picture) is read against uncompress as well; and its
// layer, given an empty stored block after its first piece as earlier
// versions of the program sometimes wrote, is read against the same layer
// without it (counter min_ratio/median_ratio: with over without).

#include "chartlike.h"
#include "chartmeasure.h"

#include "viewstate/rawbitmap.h"
#include "viewstate/viewstate.h"

#include "imageview/model/imageview.h"

#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "bench/common/programchart.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void MakeChart(iv::TImageView& view, int megapixels) {
  view.SetBounds(1920, 1080);
  bench::DrawChartLikePicture(view, bench::ChartWidth(megapixels), bench::ChartHeight(megapixels));
  bench::SelectBand(view);
}

double PeakOverPixels(int megapixels) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("peak.viewstate"));
  double pixels = 0;
  const double peak = bench::PeakBytesOf([&] {
    iv::TImageView view;
    MakeChart(view, megapixels);
    pixels = static_cast<double>(view.IVBitmap()->ImageSize());
    {
      vs::TFileStream stream(file, vs::TFileStream::Mode::Create);
      vs::SaveState(view, stream);
    }
    view.ResetState();
    vs::TFileStream stream(file, vs::TFileStream::Mode::OpenRead);
    vs::LoadState(view, stream);
  });
  return peak / pixels;
}

void BM_ChartWriteVsCompress2(benchmark::State& state) {
  const int megapixels = static_cast<int>(state.range(0));
  const double peak = PeakOverPixels(megapixels);
  iv::TImageView view;
  MakeChart(view, megapixels);
  const std::vector<uint8_t> raw = bench::RawBlockOf(*view.IVBitmap());
  std::vector<uint8_t> plain;
  size_t plainSize = 0, ourSize = 0;
  for (auto _ : state) {
    const bench::TRoundTimes times = bench::TimeRounds(
        bench::Rounds(megapixels), [&] { plainSize = bench::Compress2(raw, plain); },
        [&] {
          vs::TMemoryStream stream;
          vs::SaveState(view, stream);
          ourSize = bench::ZlibPartOf(stream.Data()).size();
        });
    bench::ReportRounds(state, times, "compress2");
  }
  state.counters["size_ratio"] = static_cast<double>(ourSize) / static_cast<double>(plainSize);
  state.counters["packs_1_to"] = static_cast<double>(raw.size()) / static_cast<double>(plainSize);
  state.counters["peak_over_pixels"] = peak;
}
BENCHMARK(BM_ChartWriteVsCompress2)
    ->Arg(6)->Arg(24)->Arg(96)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChartReadVsUncompress(benchmark::State& state) {
  const int megapixels = static_cast<int>(state.range(0));
  std::vector<uint8_t> saved;
  int64_t rawSize = 0;
  {
    iv::TImageView view;
    MakeChart(view, megapixels);
    vs::TMemoryStream stream;
    vs::SaveState(view, stream);
    saved = std::move(stream.Data());
    rawSize = vs::CalcRAWSize(*view.IVBitmap());
  }
  const std::vector<uint8_t> z = bench::ZlibPartOf(saved);
  std::vector<uint8_t> out(static_cast<size_t>(rawSize));
  iv::TImageView view;
  view.SetBounds(1920, 1080);
  vs::TMemoryStream stream;
  for (auto _ : state) {
    const bench::TRoundTimes times = bench::TimeRounds(
        bench::Rounds(megapixels), [&] { bench::Uncompress(z, out); },
        [&] { vs::LoadState(view, stream); },
        [&] {
          view.ResetState();
          stream = vs::TMemoryStream(saved);
        });
    bench::ReportRounds(state, times, "uncompress");
  }
}
BENCHMARK(BM_ChartReadVsUncompress)
    ->Arg(6)->Arg(24)->Arg(96)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The chart's header before its view state.
constexpr int64_t kChartHeader = 512;

// The 96 MP chart the real program wrote; empty, the benchmark skipped,
// when it wrote none.
const std::vector<uint8_t>& ProgramWrittenChart(benchmark::State& benchmark) {
  static const std::vector<uint8_t> state = [] {
    static bench::TBenchProgram program("bench_viewstate");
    QFile file(bench::ChartWrittenByProgram(program, QStringLiteral(QV_PROGRAM_FILE),
                                            bench::ChartPicture(12000, 8000, false),
                                            QStringLiteral("program96")));
    if (!file.open(QIODevice::ReadOnly) || file.size() <= kChartHeader) return std::vector<uint8_t>();
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }();
  if (state.empty()) benchmark.SkipWithError("the program wrote no chart");
  return state;
}

void BM_ProgramWrittenChartReadVsUncompress(benchmark::State& state) {
  const std::vector<uint8_t>& saved = ProgramWrittenChart(state);
  if (saved.empty()) return;
  const std::vector<uint8_t> z = bench::ZlibPartOf(saved);
  iv::TImageView view;
  view.SetBounds(1920, 1080);
  // The view state as the chart file holds it, after the header.
  vs::TMemoryStream stream(saved);
  auto rewind = [&] {
    view.ResetState();
    stream.Seek(kChartHeader, vs::SeekOrigin::Begin);
  };
  rewind();
  vs::LoadState(view, stream);
  std::vector<uint8_t> out(static_cast<size_t>(vs::CalcRAWSize(*view.IVBitmap())));
  for (auto _ : state) {
    const bench::TRoundTimes times = bench::TimeRounds(
        bench::Rounds(96), [&] { bench::Uncompress(z, out); }, [&] { vs::LoadState(view, stream); },
        rewind);
    bench::ReportRounds(state, times, "uncompress");
  }
}
BENCHMARK(BM_ProgramWrittenChartReadVsUncompress)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LayerWithEmptyBlockReadVsClean(benchmark::State& state) {
  const std::vector<uint8_t>& saved = ProgramWrittenChart(state);
  if (saved.empty()) return;
  const std::vector<uint8_t> clean = bench::ZlibPartOf(saved);
  const size_t end = bench::FirstPieceEnd(clean);
  if (end == 0) {
    state.SkipWithError("the chart's layer is not written in pieces");
    return;
  }
  std::vector<uint8_t> withBlock(clean.begin(), clean.begin() + static_cast<ptrdiff_t>(end));
  withBlock.insert(withBlock.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
  withBlock.insert(withBlock.end(), clean.begin() + static_cast<ptrdiff_t>(end), clean.end());
  iv::TIVBitmap bitmap;
  for (auto _ : state) {
    const bench::TRoundTimes times = bench::TimeRounds(
        bench::Rounds(96), [&] { vs::LoadRAWFromZlib(bitmap, clean); },
        [&] { vs::LoadRAWFromZlib(bitmap, withBlock); }, [&] { bitmap.FreeImage(); });
    bench::ReportRounds(state, times, "clean");
  }
}
BENCHMARK(BM_LayerWithEmptyBlockReadVsClean)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
