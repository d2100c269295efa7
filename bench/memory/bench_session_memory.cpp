// The whole program's memory over a knitter's session, from outside: the
// real program executed from its binary on an X server of the benchmark's
// own (Xvfb, 1920 x 1080) with a picture or chart, then ten row steps (Up),
// keypad - and keypad +, each left to settle on screen, and the close as the
// desktop asks for it (SIGTERM: the chart is written, the program ends) or,
// where the last argument is 1, as knitters close (Ctrl+W). The
// figure is the process's peak resident size (VmHWM, from wait4 once it
// ended, through peak_run) less the peak of the same session with a 64 x 64
// PNG file (a 64 x 64 chart for the chart), measured in the same run (the
// baseline), over the picture's bytes at 24 bits a pixel (counter
// "over_pixels"; "refused" is 1 when the program showed an error instead of
// the picture, "session_s" the session's length). Pictures: PNG files of a
// chart at 24 and 96 MP (also with a scan's noise) and at 20000 x 20000, the
// 96 MP chart the program wrote at the close of the 96 MP PNG session, and a
// 103-byte SVG file declaring 20000 x 20000. Skipped without Xvfb.
#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "bench/common/programfolder.h"
#include "bench/common/xscreen.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kSteps = 10;

// The server first: the program set-up empties PATH, which starting Xvfb
// needs.
struct Fixture {
  bench::TXServer server{kScreenWidth, kScreenHeight};
  bench::TBenchProgram program{"bench_session_memory"};

  Fixture() {
    if (!server.Ready()) return;
    bench::PrepareProgramFolder(program, QStringLiteral(QV_PROGRAM_FILE),
                                bench::ChartPicture(64, 64, false), server.ScreenRect());
  }

  QString Path(const QString& name) const { return program.FilePath(name); }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// A PNG file of a chart picture of that size in the program folder.
QString ChartPng(const QString& name, int width, int height, bool noise) {
  const QString path = Shared().Path(name + QStringLiteral(".png"));
  if (!QFileInfo::exists(path)) bench::ChartPicture(width, height, noise).save(path, "PNG", 80);
  return path;
}

QString HugeSvg() {
  const QString path = Shared().Path(QStringLiteral("huge.svg"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\">"
      "<rect width=\"9\" height=\"9\"/></svg>");
  return path;
}

struct Session {
  double peakBytes = 0;
  double seconds = 0;
  bool shown = true;  // the picture came on screen (no error box instead)
};

// The whole screen has settled once it stayed the same this long.
bool Settle(std::chrono::milliseconds quiet) {
  return Shared().server.WaitUntilStill(quiet, 120s);
}

// How a session ends.
enum class TClose { Terminate, CtrlW };

std::optional<Session> RunSession(const QString& file, TClose close = TClose::Terminate) {
  Fixture& f = Shared();
  const QString peakFile = f.Path(QStringLiteral("peak.txt"));
  QFile::remove(peakFile);
  bench::TProgramRun run(f.server, QStringLiteral(QV_PEAK_RUN_FILE),
                         {peakFile, f.Path(QStringLiteral("quenlivar")), file},
                         {QStringLiteral("QT_QPA_PLATFORM=xcb")}, f.Path(QString()));
  std::this_thread::sleep_for(300ms);
  if (!Settle(1000ms)) return std::nullopt;
  Session session;
  const QRect strip(kScreenWidth / 2, 100, 4, kScreenHeight - 120);
  for (int i = 0; i < kSteps; ++i) {
    const std::vector<uint32_t> before = f.server.Grab(strip);
    f.server.PressAndRelease(XK_Up, 20ms);
    if (i == 0) session.shown = f.server.WaitForChange(strip, before, 3s).has_value();
    Settle(150ms);
  }
  for (const unsigned long key : {XK_KP_Subtract, XK_KP_Add}) {
    f.server.PressAndRelease(key, 20ms);
    Settle(500ms);
  }
  if (close == TClose::CtrlW) f.server.PressAndRelease(XK_w, 20ms, XK_Control_L);
  else run.Terminate();
  if (!run.WaitForExit(300s)) return std::nullopt;
  QFile peak(peakFile);
  if (!peak.open(QIODevice::ReadOnly)) return std::nullopt;
  session.peakBytes = peak.readAll().trimmed().toDouble();
  session.seconds = bench::Milliseconds(run.StartTime(), bench::Clock::now()) / 1000.0;
  return session;
}

void Measure(benchmark::State& state, const QString& file, const QString& empty, double pixels,
             TClose close = TClose::Terminate) {
  if (!Shared().server.Ready()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  for (auto _ : state) {
    const std::optional<Session> baseline = RunSession(empty, close);
    const std::optional<Session> session = RunSession(file, close);
    if (!baseline || !session) {
      state.SkipWithError("the program did not settle or end");
      return;
    }
    state.counters["over_pixels"] = (session->peakBytes - baseline->peakBytes) / (3.0 * pixels);
    state.counters["peak_MiB"] = session->peakBytes / (1024.0 * 1024.0);
    state.counters["baseline_MiB"] = baseline->peakBytes / (1024.0 * 1024.0);
    state.counters["refused"] = session->shown ? 0 : 1;
    state.counters["session_s"] = session->seconds;
  }
}

// Arguments: width, height, 1 for a chart with the noise of a scan (which
// packs far less at the close's write), and 1 for the close by Ctrl+W.
void BM_SessionPeakPng(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const bool noise = state.range(2) != 0;
  const QString name = QStringLiteral("png%1x%2%3").arg(width).arg(height).arg(noise ? "n" : "");
  Measure(state, ChartPng(name, width, height, noise),
          ChartPng(QStringLiteral("empty"), 64, 64, false), double(width) * height,
          state.range(3) != 0 ? TClose::CtrlW : TClose::Terminate);
}
BENCHMARK(BM_SessionPeakPng)
    ->Args({6000, 4000, 0, 0})->Args({6000, 4000, 0, 1})->Args({12000, 8000, 0, 0})
    ->Args({12000, 8000, 0, 1})->Args({12000, 8000, 1, 0})->Args({20000, 20000, 0, 0})
    ->Unit(benchmark::kSecond)->Iterations(1);

// The chart the program wrote at the close of the 96 MP PNG session.
void BM_SessionPeakProgramWrittenChart(benchmark::State& state) {
  const QString chart = Shared().Path(QStringLiteral("png12000x8000.chart"));
  const QString empty = Shared().Path(QStringLiteral("empty.chart"));
  if (!QFileInfo::exists(chart)) RunSession(ChartPng(QStringLiteral("png12000x8000"), 12000, 8000, false));
  if (!QFileInfo::exists(empty)) RunSession(ChartPng(QStringLiteral("empty"), 64, 64, false));
  Measure(state, chart, empty, 12000.0 * 8000);
}
BENCHMARK(BM_SessionPeakProgramWrittenChart)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SessionPeakHugeSvg(benchmark::State& state) {
  Measure(state, HugeSvg(), ChartPng(QStringLiteral("empty"), 64, 64, false), 20000.0 * 20000);
}
BENCHMARK(BM_SessionPeakHugeSvg)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
