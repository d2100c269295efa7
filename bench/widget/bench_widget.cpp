// Drawing speed of the image view on a 6000 x 4000 24-bit chart picture in
// a 1920 x 1080 client area:
// - a band step at unchanged zoom (the band moves one row, the view offset
//   follows by less than the client height), against QPainter::drawImage of
//   the same visible rectangle with bilinear smoothing measured alongside;
// - the first full-quality Lanczos-3 frame after a zoom change, with the
//   picture's reduced copies already built (warm) and not yet (cold), and
// - the first frame after fitting the whole picture, warm and cold; a cold
//   view may show a quick preview first (see FramesAfterZoom's counters).
// Times are milliseconds per frame; ratios divide by the baseline.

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

const QImage& ChartPicture() {
  static const QImage picture = [] {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y) {
      uint8_t* row = image.scanLine(y);
      for (int x = 0; x < image.width(); ++x) {
        // Chart-like: a grid of cells with symbols of varying colour.
        const bool line = x % 24 == 0 || y % 24 == 0;
        const uint8_t v = line ? 40 : uint8_t(200 + ((x * 7 + y * 13) % 56));
        row[x * 3 + 0] = v;
        row[x * 3 + 1] = uint8_t(v - ((x / 24 + y / 24) % 3) * 30);
        row[x * 3 + 2] = uint8_t(v - ((x / 24 * 5 + y / 24) % 4) * 20);
      }
    }
    return image;
  }();
  return picture;
}

std::unique_ptr<TImageViewWidget> NewView() {
  auto widget = std::make_unique<TImageViewWidget>();
  const int bar = widget->verticalScrollBar()->sizeHint().width();
  widget->resize(kClient.width() + bar, kClient.height() + bar);
  iv::TImageView& view = widget->View();
  view.SetSelectionOptions(iv::ivsoSizeable | iv::ivsoMoveable | iv::ivsoMarkOuter |
                           iv::ivsoCanScroll | iv::ivsoDisableOneClickDeselect |
                           iv::ivsoDisableNewSelection);
  view.SetZoomFilter(iv::TResampleFilter::rfLanczos3);
  view.IVBitmap()->CopyFromTBitmap(ChartPicture());
  view.Update();
  view.Select(0, kPictureHeight - 34, kPictureWidth - 1, kPictureHeight - 1);
  widget->show();
  while (!widget->windowHandle() || !widget->windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  QApplication::processEvents();
  return widget;
}

double Milliseconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The baseline: the visible rectangle drawn by QPainter with bilinear
// smoothing into an image of the client's size.
double DrawImageMilliseconds(double zoom, int viewX, int viewY) {
  static QImage target(kClient, QImage::Format_ARGB32_Premultiplied);
  const double scale = zoom / 100.0;
  const QRectF source(viewX / scale, viewY / scale, kClient.width() / scale,
                      kClient.height() / scale);
  QElapsedTimer timer;
  timer.start();
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(QPointF(0, 0), QSizeF(kClient)), ChartPicture(), source);
  painter.end();
  return Milliseconds(timer);
}

void BM_DrawImageBilinear(benchmark::State& state) {
  const double zoom = double(state.range(0));
  std::vector<double> times;
  for (auto _ : state) times.push_back(DrawImageMilliseconds(zoom, 300, 600));
  state.counters["ms"] = Median(times);
}

// One step of the band by its own height, the view following it, and the
// full repaint of the view; the band turns back at the picture's ends.
void BM_BandStep(benchmark::State& state) {
  const double zoom = double(state.range(0));
  auto widget = NewView();
  iv::TImageView& view = widget->View();
  view.SetZoom(zoom);
  int top = kPictureHeight / 2;
  int direction = 1;
  view.Select(0, top, kPictureWidth - 1, top + kBandHeight);
  view.SetViewY(int(top * zoom / 100.0) - kClient.height() / 2);
  widget->viewport()->repaint();
  QApplication::processEvents();  // the full-quality frame after a preview
  std::vector<double> times;
  for (auto _ : state) {
    if (top + direction * kBandHeight < 0 || top + (direction + 1) * kBandHeight > kPictureHeight)
      direction = -direction;
    QElapsedTimer timer;
    timer.start();
    top += direction * kBandHeight;
    view.LockPaint();
    view.Select(0, top, kPictureWidth - 1, top + kBandHeight);
    view.SetViewY(view.ViewY() + int(std::lround(direction * kBandHeight * zoom / 100.0)));
    view.UnLockPaint();
    widget->viewport()->repaint();
    times.push_back(Milliseconds(timer));
  }
  std::vector<double> baseline;
  for (int i = 0; i < 15; ++i) baseline.push_back(DrawImageMilliseconds(zoom, view.ViewX(), view.ViewY()));
  const double step = Median(times);
  state.counters["ms"] = step;
  state.counters["drawImage_ms"] = Median(baseline);
  state.counters["ratio"] = step / Median(baseline);
}

// The frames after the zoom changes from 55 % (drawn before, so that
// nothing of it fits the new zoom) to the given zoom or to the fitting one.
// cold: the view and its reduced copies are new for every change.
// Counters:
// - first_frame_ms: from the change until the first frame is on the screen
//   (a quick preview when a reduced copy it needs is not built yet);
// - full_quality_ms: from the change until the full-quality Lanczos-3 frame
//   is on the screen (the same as first_frame_ms when no preview was shown);
// - target_ms and ratio: the number the target applies to (named by
//   `measured`) divided by the target; left out where no target applies.
enum class Measured { FirstFrame, FullQuality };

void FramesAfterZoom(benchmark::State& state, bool cold, bool fit, Measured measured,
                     double targetMs) {
  const double zoom = double(state.range(0));
  auto widget = NewView();
  std::vector<double> first;
  std::vector<double> full;
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) widget = NewView();
    widget->View().SetZoom(55);
    widget->viewport()->repaint();
    QApplication::processEvents();
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    if (fit)
      widget->View().Fit();
    else
      widget->View().SetZoom(zoom);
    widget->viewport()->repaint();
    first.push_back(Milliseconds(timer));
    // A preview asks for the full-quality frame through the event queue.
    QApplication::processEvents();
    full.push_back(Milliseconds(timer));
  }
  const double measuredMs = Median(measured == Measured::FirstFrame ? first : full);
  state.counters["first_frame_ms"] = Median(first);
  state.counters["full_quality_ms"] = Median(full);
  if (targetMs > 0) {
    state.counters["target_ms"] = targetMs;
    state.counters["ratio"] = measuredMs / targetMs;
  }
  state.counters["zoom"] = widget->View().ZoomX();
}

// Target: the full-quality frame within 10 ms.
void BM_ZoomFullQuality(benchmark::State& state) {
  FramesAfterZoom(state, false, false, Measured::FullQuality, 10);
}
// No target: the reduced copies are built on the way (a preview first).
void BM_ZoomFullQualityCold(benchmark::State& state) {
  FramesAfterZoom(state, true, false, Measured::FullQuality, 0);
}
// Target: the first frame within 16 ms.
void BM_FitFirstFrame(benchmark::State& state) {
  FramesAfterZoom(state, false, true, Measured::FirstFrame, 16);
}
void BM_FitFirstFrameCold(benchmark::State& state) {
  FramesAfterZoom(state, true, true, Measured::FirstFrame, 16);
}

BENCHMARK(BM_DrawImageBilinear)->Arg(37)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandStep)->Arg(37)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFullQuality)->Arg(37)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFullQualityCold)->Arg(37)->Arg(250)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitFirstFrame)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitFirstFrameCold)->Arg(0)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  skin::ApplySkin(app);  // the program's flat scroll bars
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
