// The window writing and opening the chart file of a chart as the program
// writes it (a chart-like picture with the program's band) at 6, 24 and 96
// megapixels: SaveChartState (header, view state, the safe replacement with
// its flush to the disk) against zlib's compress2 of the same pixel bytes,
// and LoadChartState against zlib's uncompress of the chart's zlib data, in
// the same run, round by round in turn. The peak memory of a whole run
// (the picture made, the chart written, the view emptied and the chart
// read) is given in pixel bytes of the picture. The 96 MP chart the real
// program wrote at its close (of a PNG file of the benchmarks' chart
// picture) is opened against uncompress as well.
#include "app/fMain.h"
#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "bench/common/programchart.h"
#include "chartlike.h"
#include "chartmeasure.h"
#include "imageview/model/imageview.h"

#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Fixture {
  bench::TBenchProgram program{"bench_chart"};
  std::unique_ptr<app::TMainForm> form;
  QString chart;

  Fixture() {
    form = std::make_unique<app::TMainForm>();
    form->Timer1->stop();
    form->resize(734, 410);
    chart = program.FilePath(QStringLiteral("big.chart"));
    form->FFilename = chart;
  }

  void MakeChart(int megapixels) {
    iv::TImageView& view = form->View();
    view.ResetState();
    bench::DrawChartLikePicture(view, bench::ChartWidth(megapixels), bench::ChartHeight(megapixels));
    form->ResetSelection();
  }

  std::vector<uint8_t> ChartBytes() const {
    QFile file(chart);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_ChartFileWriteVsCompress2(benchmark::State& state) {
  const int megapixels = static_cast<int>(state.range(0));
  Fixture& f = Shared();
  f.form->View().ResetState();
  double pixels = 0;
  const double peak = bench::PeakBytesOf([&] {
    f.MakeChart(megapixels);
    pixels = static_cast<double>(f.form->View().IVBitmap()->ImageSize());
    f.form->SaveChartState();
    f.form->View().ResetState();
    f.form->LoadChartState();
  });
  const std::vector<uint8_t> raw = bench::RawBlockOf(*f.form->View().IVBitmap());
  std::vector<uint8_t> plain;
  size_t plainSize = 0;
  for (auto _ : state) {
    const bench::TRoundTimes times =
        bench::TimeRounds(bench::Rounds(megapixels), [&] { plainSize = bench::Compress2(raw, plain); },
                          [&] { f.form->SaveChartState(); });
    bench::ReportRounds(state, times, "compress2");
  }
  state.counters["size_ratio"] =
      static_cast<double>(bench::ZlibPartOf(f.ChartBytes()).size()) / static_cast<double>(plainSize);
  state.counters["peak_over_pixels"] = peak / pixels;
}
BENCHMARK(BM_ChartFileWriteVsCompress2)
    ->Arg(6)->Arg(24)->Arg(96)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChartFileOpenVsUncompress(benchmark::State& state) {
  const int megapixels = static_cast<int>(state.range(0));
  Fixture& f = Shared();
  f.MakeChart(megapixels);
  f.form->SaveChartState();
  const std::vector<uint8_t> z = bench::ZlibPartOf(f.ChartBytes());
  std::vector<uint8_t> out(static_cast<size_t>(bench::RawBlockOf(*f.form->View().IVBitmap()).size()));
  for (auto _ : state) {
    const bench::TRoundTimes times =
        bench::TimeRounds(bench::Rounds(megapixels), [&] { bench::Uncompress(z, out); },
                          [&] { f.form->LoadChartState(); }, [&] { f.form->View().ResetState(); });
    bench::ReportRounds(state, times, "uncompress");
  }
}
BENCHMARK(BM_ChartFileOpenVsUncompress)
    ->Arg(6)->Arg(24)->Arg(96)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProgramWrittenChartOpenVsUncompress(benchmark::State& state) {
  Fixture& f = Shared();
  const QString written =
      bench::ChartWrittenByProgram(f.program, QStringLiteral(QV_PROGRAM_FILE),
                                   bench::ChartPicture(12000, 8000, false), QStringLiteral("program96"));
  if (written.isEmpty()) {
    state.SkipWithError("the program wrote no chart");
    return;
  }
  f.form->View().ResetState();
  f.form->FFilename = written;
  f.form->LoadChartState();
  const std::vector<uint8_t> raw = bench::RawBlockOf(*f.form->View().IVBitmap());
  QFile file(written);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  const std::vector<uint8_t> z = bench::ZlibPartOf({bytes.begin(), bytes.end()});
  std::vector<uint8_t> out(raw.size());
  for (auto _ : state) {
    const bench::TRoundTimes times =
        bench::TimeRounds(bench::Rounds(96), [&] { bench::Uncompress(z, out); },
                          [&] { f.form->LoadChartState(); }, [&] { f.form->View().ResetState(); });
    bench::ReportRounds(state, times, "uncompress");
  }
  f.form->FFilename = f.chart;
}
BENCHMARK(BM_ProgramWrittenChartOpenVsUncompress)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
