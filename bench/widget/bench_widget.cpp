// Drawing speed of the image view on a 6000 x 4000 chart picture (white
// ground, grid lines, coloured cells) in a 1920 x 1080 client area. Every
// benchmark here times the view's own part of a user's path: from the
// change in the view until its pixels are painted into the window's
// backing store; the key's handling, the settings save and the flush to
// the screen are left out, and the names end in "PaintOnly" to say so.
//
// - BM_BandStepPaintOnly: the band moves one band height and the view
//   follows it (a scroll) or not (the band stays in sight): the window
//   repaints what changed.
// - BM_ZoomOutColdPaintOnly: the first zoom-out right after the picture is
//   shown, before spare time has built any reduced copy: until the
//   full-quality frame is painted (75 % is the keypad's step from 100 %,
//   drawn from the picture itself; at 37 % the half-size copy it needs is
//   read from the picture's rows as the frame draws; a zoom-out two
//   halvings or more away shows a quick preview first).
// - BM_ZoomWarmPaintOnly: a zoom from 55 % once the reduced copies are
//   built: until the full-quality frame is painted.
// - BM_DrawImageBaseline: QPainter::drawImage of a client-sized frame onto
//   a client-sized image, the baseline every ratio divides by.
// Counters: ms (median), min_ms, baseline_ms (median of the baseline
// measured in the same benchmark), ratio (ms / baseline_ms) and, where the
// view has a target time, target_ms and target_ratio (ms / target_ms).

#include "bench/common/chartpicture.h"
#include "imageview/widget/imageviewwidget.h"
#include "skin/skin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using iv::TImageViewWidget;

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr QSize kClient(1920, 1080);
constexpr int kBandHeight = 33;
constexpr double kStartZoom = 55;  // drawn before a zoom, from level 0

const QImage& Picture() {
  static const QImage picture = bench::ChartPicture(kPictureWidth, kPictureHeight, false);
  return picture;
}

// A shown view of the client's size, with no picture yet.
std::unique_ptr<TImageViewWidget> NewView() {
  auto widget = std::make_unique<TImageViewWidget>();
  const int bar = widget->verticalScrollBar()->sizeHint().width();
  widget->resize(kClient.width() + bar, kClient.height() + bar);
  iv::TImageView& view = widget->View();
  view.SetSelectionOptions(iv::ivsoSizeable | iv::ivsoMoveable | iv::ivsoMarkOuter |
                           iv::ivsoCanScroll | iv::ivsoDisableOneClickDeselect |
                           iv::ivsoDisableNewSelection);
  view.SetZoomFilter(iv::TResampleFilter::rfLanczos3);
  widget->show();
  while (!widget->windowHandle() || !widget->windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  QApplication::processEvents();
  return widget;
}

// Hands out the posted events, the repaints the view asked for among them
// (and the full-quality repaint a preview asks for), but not the timers
// that spare time's building runs on.
void PaintAskedFor() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

// Gives the picture to the view and paints it at kStartZoom, with no spare
// moment between: nothing is built ahead yet.
void ShowPicture(TImageViewWidget& widget) {
  iv::TImageView& view = widget.View();
  view.IVBitmap()->CopyFromTBitmap(Picture());
  view.Update();
  view.Select(0, kPictureHeight / 2, kPictureWidth - 1, kPictureHeight / 2 + kBandHeight - 1);
  view.SetZoom(kStartZoom);
  PaintAskedFor();
}

// Lets spare time build every reduced copy.
void BuildAhead() {
  for (int i = 0; i < 200; ++i) QApplication::processEvents();
}

double Milliseconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The baseline: a client-sized frame drawn by QPainter onto a client-sized
// image, as a window's paint copies a drawn frame.
double DrawImageMilliseconds() {
  static const QImage frame = Picture().copy(QRect(QPoint(0, 0), kClient)).convertToFormat(
      QImage::Format_RGB32);
  static QImage target(kClient, QImage::Format_RGB32);
  QElapsedTimer timer;
  timer.start();
  QPainter painter(&target);
  painter.drawImage(0, 0, frame);
  painter.end();
  return Milliseconds(timer);
}

double BaselineMilliseconds() {
  std::vector<double> times;
  for (int i = 0; i < 31; ++i) times.push_back(DrawImageMilliseconds());
  return Median(times);
}

void Report(benchmark::State& state, const std::vector<double>& times, double targetMs) {
  const double median = Median(times);
  const double baseline = BaselineMilliseconds();
  state.counters["ms"] = median;
  state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
  state.counters["baseline_ms"] = baseline;
  state.counters["ratio"] = median / baseline;
  if (targetMs > 0) {
    state.counters["target_ms"] = targetMs;
    state.counters["target_ratio"] = median / targetMs;
  }
}

void BM_DrawImageBaseline(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) times.push_back(DrawImageMilliseconds());
  state.counters["ms"] = Median(times);
  state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
}

// One step of the band by its own height at the given zoom; with
// state.range(1) the view follows by the band's height (a scroll), else
// the band moves within sight, turning back before it leaves it.
void BM_BandStepPaintOnly(benchmark::State& state) {
  const double zoom = double(state.range(0));
  const bool scrolls = state.range(1) != 0;
  auto widget = NewView();
  ShowPicture(*widget);
  iv::TImageView& view = widget->View();
  view.SetZoom(zoom);
  int top = kPictureHeight / 2;
  view.SetViewY(int(top * zoom / 100.0) - kClient.height() / 2);
  BuildAhead();
  const int shown = int(kClient.height() / (zoom / 100.0));  // picture rows in sight
  const int first = view.ViewY() * 100 / int(zoom);
  int direction = 1;
  std::vector<double> times;
  for (auto _ : state) {
    const int next = top + direction * kBandHeight;
    const bool leaves = scrolls ? next < 0 || next + kBandHeight > kPictureHeight
                                : next < first + 50 || next + kBandHeight > first + shown - 50;
    if (leaves) direction = -direction;
    QElapsedTimer timer;
    timer.start();
    top += direction * kBandHeight;
    view.LockPaint();
    view.Select(0, top, kPictureWidth - 1, top + kBandHeight - 1);
    if (scrolls)
      view.SetViewY(view.ViewY() + int(std::lround(direction * kBandHeight * zoom / 100.0)));
    view.UnLockPaint();
    PaintAskedFor();
    times.push_back(Milliseconds(timer));
  }
  Report(state, times, 0);
}

// From a zoom change to kStartZoom's frame until the full-quality frame
// at `zoom` is painted.
double ZoomMilliseconds(TImageViewWidget& widget, double zoom) {
  QElapsedTimer timer;
  timer.start();
  widget.View().SetZoom(zoom);
  PaintAskedFor();
  return Milliseconds(timer);
}

// Target: 10 ms at 75 % and at 37 %.
void BM_ZoomOutColdPaintOnly(benchmark::State& state) {
  const double zoom = double(state.range(0));
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    auto widget = NewView();
    ShowPicture(*widget);
    state.ResumeTiming();
    times.push_back(ZoomMilliseconds(*widget, zoom));
  }
  Report(state, times, 10);
}

// Target: 6 ms at 37 % and at 250 %.
void BM_ZoomWarmPaintOnly(benchmark::State& state) {
  const double zoom = double(state.range(0));
  auto widget = NewView();
  ShowPicture(*widget);
  BuildAhead();
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    widget->View().SetZoom(kStartZoom);
    PaintAskedFor();
    state.ResumeTiming();
    times.push_back(ZoomMilliseconds(*widget, zoom));
  }
  Report(state, times, 6);
}

BENCHMARK(BM_DrawImageBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandStepPaintOnly)
    ->Args({37, 0})
    ->Args({100, 0})
    ->Args({250, 0})
    ->Args({37, 1})
    ->Args({100, 1})
    ->Args({250, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomOutColdPaintOnly)->Arg(75)->Arg(37)->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomWarmPaintOnly)->Arg(37)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  skin::ApplySkin(app);  // the program's flat scroll bars
  benchmark::Initialize(&argc, argv);
  Picture();  // made once, outside every timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
