// The program's start as the user waits for it. The real program is
// executed from its binary on an X server of the benchmark's own (Xvfb,
// 1920 x 1080, the window placed over all of it), and timed from the exec
// until the screen shows its settled first frame (patches of the screen
// polled with XGetImage until they show the frame learnt from a first
// launch).
//
// BM_StartupToScreen_VsBareWindow: the empty start (no default chart yet)
// and the start with a 24 MP default chart, each against a launch of a
// bare Qt program that shows an empty window of the same size, executed and
// timed the same way just before it (bare, empty, bare, chart, ...).
// BM_StartupToScreen_PictureVsFeh: the start with the same picture as a PNG
// and as a JPEG file against feh (Imlib2) showing the file in a window of
// the same size, and the start with the chart against feh on the PNG.
//
// Each round launches every program once; min and median over the rounds
// are reported as counters, with their ratios. Skipped without Xvfb.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <memory>
#include <optional>

#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "bench/common/programfolder.h"
#include "bench/common/xscreen.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
const QString kFeh = QStringLiteral("/usr/bin/feh");

// The server first: the program set-up empties PATH, which starting Xvfb
// needs. The program folder holds a copy of the program, its settings
// (the window over the whole screen), its 24 MP default chart and the same
// picture as PNG and JPEG; its folder "empty" holds another copy of the
// program and its settings, without a default chart.
struct Fixture {
  bench::TXServer server{kScreenWidth, kScreenHeight};
  bench::TBenchProgram program{"bench_startup"};
  QString png, jpeg;

  Fixture() {
    if (!server.Ready()) return;
    const QImage picture = bench::ChartPicture(6000, 4000, false);
    bench::PrepareProgramFolder(program, QStringLiteral(QV_PROGRAM_FILE), picture,
                                server.ScreenRect());
    png = program.FilePath(QStringLiteral("chart.png"));
    jpeg = program.FilePath(QStringLiteral("chart.jpg"));
    picture.save(png);
    picture.save(jpeg, nullptr, 90);
    QDir(program.FilePath(QString())).mkdir(QStringLiteral("empty"));
    for (const QString& name : {QStringLiteral("quenlivar"), QStringLiteral("quenlivar.ini")})
      QFile::copy(program.FilePath(name), program.FilePath(QStringLiteral("empty/") + name));
  }

  bench::TLaunch Quenlivar(const QStringList& arguments, const QString& folder = {}) const {
    const QString path = program.FilePath(folder);
    return {QDir(path).filePath(QStringLiteral("quenlivar")),
            arguments,
            {QStringLiteral("QT_QPA_PLATFORM=xcb")},
            path};
  }
  bench::TLaunch Feh(const QString& file) const {
    return {kFeh,
            {QStringLiteral("-g"), QStringLiteral("%1x%2+0+0").arg(kScreenWidth).arg(kScreenHeight),
             file},
            {},
            {}};
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The times of one program over the rounds.
struct Times {
  std::vector<double> ms;
  double Min() const { return bench::Min(ms); }
  double Median() const { return bench::Median(ms); }
};

bool Add(Times& times, const std::optional<double>& ms, benchmark::State& state, const char* what) {
  if (!ms) {
    state.SkipWithError((std::string(what) + " did not reach its frame").c_str());
    return false;
  }
  times.ms.push_back(*ms);
  return true;
}

// The counters "<name>_min_ms", "<name>_median_ms" of `program` and its
// ratios to `bare`.
void SetVsBare(benchmark::State& state, const std::string& name, const Times& program,
               const Times& bare) {
  state.counters[name + "_min_ms"] = program.Min();
  state.counters[name + "_median_ms"] = program.Median();
  state.counters[name + "_ratio_min"] = program.Min() / bare.Min();
  state.counters[name + "_ratio_median"] = program.Median() / bare.Median();
}

void BM_StartupToScreen_VsBareWindow(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const bench::TSettledScreenTimer chart(f.server, f.Quenlivar({}));
  const bench::TSettledScreenTimer empty(f.server, f.Quenlivar({}, QStringLiteral("empty")));
  const bench::TSettledScreenTimer bare(
      f.server, {QStringLiteral(QV_BARE_WINDOW_FILE),
                 {QString::number(kScreenWidth), QString::number(kScreenHeight)},
                 {QStringLiteral("QT_QPA_PLATFORM=xcb")},
                 {}});
  if (!chart.Ready() || !empty.Ready() || !bare.Ready()) {
    state.SkipWithError("a program showed nothing");
    return;
  }
  Times emptyTimes, chartTimes, bareBeforeEmpty, bareBeforeChart;
  for (auto _ : state) {
    if (!Add(bareBeforeEmpty, bare.TimeOnce(), state, "the bare window") ||
        !Add(emptyTimes, empty.TimeOnce(), state, "the empty start") ||
        !Add(bareBeforeChart, bare.TimeOnce(), state, "the bare window") ||
        !Add(chartTimes, chart.TimeOnce(), state, "the start with the chart"))
      return;
  }
  Times window = bareBeforeEmpty;
  window.ms.insert(window.ms.end(), bareBeforeChart.ms.begin(), bareBeforeChart.ms.end());
  state.counters["bare_window_min_ms"] = window.Min();
  state.counters["bare_window_median_ms"] = window.Median();
  SetVsBare(state, "empty", emptyTimes, bareBeforeEmpty);
  SetVsBare(state, "chart", chartTimes, bareBeforeChart);
}

void BM_StartupToScreen_PictureVsFeh(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  if (!QFile::exists(kFeh)) {
    state.SkipWithError("feh is not installed");
    return;
  }
  const bench::TSettledScreenTimer programPng(f.server, f.Quenlivar({f.png}));
  const bench::TSettledScreenTimer programJpeg(f.server, f.Quenlivar({f.jpeg}));
  const bench::TSettledScreenTimer programChart(f.server, f.Quenlivar({}));
  const bench::TSettledScreenTimer fehPng(f.server, f.Feh(f.png));
  const bench::TSettledScreenTimer fehJpeg(f.server, f.Feh(f.jpeg));
  for (const auto* timer : {&programPng, &programJpeg, &programChart, &fehPng, &fehJpeg}) {
    if (!timer->Ready()) {
      state.SkipWithError("a program showed nothing");
      return;
    }
  }
  Times png, jpeg, chart, feh, fehJ;
  for (auto _ : state) {
    if (!Add(feh, fehPng.TimeOnce(), state, "feh on the PNG") ||
        !Add(png, programPng.TimeOnce(), state, "the program on the PNG") ||
        !Add(fehJ, fehJpeg.TimeOnce(), state, "feh on the JPEG") ||
        !Add(jpeg, programJpeg.TimeOnce(), state, "the program on the JPEG") ||
        !Add(chart, programChart.TimeOnce(), state, "the program on the chart"))
      return;
  }
  state.counters["png_median_ms"] = png.Median();
  state.counters["feh_png_median_ms"] = feh.Median();
  state.counters["jpeg_median_ms"] = jpeg.Median();
  state.counters["feh_jpeg_median_ms"] = fehJ.Median();
  state.counters["chart_median_ms"] = chart.Median();
  state.counters["png_ratio_min"] = png.Min() / feh.Min();
  state.counters["png_ratio_median"] = png.Median() / feh.Median();
  state.counters["jpeg_ratio_min"] = jpeg.Min() / fehJ.Min();
  state.counters["jpeg_ratio_median"] = jpeg.Median() / fehJ.Median();
  state.counters["chart_to_feh_png_min"] = chart.Min() / feh.Min();
  state.counters["chart_to_feh_png_median"] = chart.Median() / feh.Median();
}

BENCHMARK(BM_StartupToScreen_VsBareWindow)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_StartupToScreen_PictureVsFeh)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
