// A row step in the real main window, in process: the Down key's press and
// release sent to the window, through the key handler, the settings save and
// the view's repaint until it is painted, on a 6000 x 4000 chart-like picture
// in a 1920 x 1080 view at 100 %. What happens outside the process (the
// window system's delivery of the key and of the frame) is not timed.
//
// Baseline, measured in the same run: a full repaint of a bare 1920 x 1080
// widget that draws a cached picture of its size. Counters are milliseconds
// (min and median over the run) and the ratio of the medians; the goal is a
// median row step of 3 ms.
#include "app/fMain.h"
#include "bench/common/benchprogram.h"
#include "bench/common/chartpicture.h"
#include "imageview/widget/imageviewwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr QSize kViewClient(1920, 1080);
constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr int kBandHeight = 33;

// The real dialogs, but an error is only counted.
class CountedErrors : public app::TRealFormDialogs {
 public:
  explicit CountedErrors(int& errors) : fErrors(errors) {}
  void ShowError(QWidget*, const QString&) override { ++fErrors; }

 private:
  int& fErrors;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void WaitExposed(QWidget& widget) {
  widget.show();
  while (!widget.windowHandle() || !widget.windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  QApplication::processEvents();
}

// Handles events until the widget has been painted once more than `before`.
void WaitPainted(const PaintCounter& counter, int before) {
  for (int round = 0; counter.paints == before && round < 1000; ++round)
    QApplication::processEvents();
}

double Milliseconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

struct Figures {
  double min;
  double median;
};

Figures MinMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2]};
}

// A bare widget that draws a cached picture of its own size.
class BareView : public QWidget {
 public:
  BareView() : fPicture(bench::ChartPicture(kViewClient.width(), kViewClient.height(), false)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kViewClient);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, fPicture);
  }

 private:
  QImage fPicture;
};

std::vector<double> BaselineRepaints(int rounds) {
  BareView bare;
  WaitExposed(bare);
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    bare.repaint();
    times.push_back(Milliseconds(timer));
  }
  return times;
}

void SendKey(QWidget* receiver, QEvent::Type type, quint64 timestamp) {
  QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, 116, 0, 0);
  event.setTimestamp(timestamp);
  QCoreApplication::sendEvent(receiver, &event);
}

void BM_RowStepInProcess(benchmark::State& state) {
  bench::TBenchProgram program("bench_rowstep");
  int errors = 0;
  app::TMainForm form(std::make_unique<CountedErrors>(errors));
  form.Timer1->stop();  // the update check stays out of the measurement
  iv::TImageView& view = form.View();
  view.IVBitmap()->CopyFromTBitmap(bench::ChartPicture(kPictureWidth, kPictureHeight, false));
  view.Update();
  form.ResetSelection();
  WaitExposed(form);
  QWidget* viewport = form.ImageView1->viewport();
  form.resize(form.size() + kViewClient - viewport->size());
  QApplication::processEvents();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  if (viewport->size() != kViewClient) {
    state.SkipWithError("the view did not take its size");
    return;
  }
  PaintCounter counter;
  viewport->installEventFilter(&counter);

  const auto bandToTop = [&] {
    view.Select(0, 0, kPictureWidth - 1, kBandHeight);
    view.SetViewY(0);
    const int before = counter.paints;
    WaitPainted(counter, before);
  };
  bandToTop();
  std::vector<double> steps;
  std::vector<double> handlers;  // until the key handler has returned
  quint64 timestamp = 1;
  for (auto _ : state) {
    const iv::TIVBox band = view.SelectedRect();
    if (band.y + 2 * band.height > kPictureHeight - 2 - band.height) {
      state.PauseTiming();
      bandToTop();
      state.ResumeTiming();
    }
    const int before = counter.paints;
    QElapsedTimer timer;
    timer.start();
    SendKey(&form, QEvent::KeyPress, timestamp++);
    SendKey(&form, QEvent::KeyRelease, timestamp++);
    handlers.push_back(Milliseconds(timer));
    WaitPainted(counter, before);
    steps.push_back(Milliseconds(timer));
  }
  viewport->removeEventFilter(&counter);
  if (errors != 0 || view.SelectedRect().y == 0) {
    state.SkipWithError("the row step did not happen");
    return;
  }
  const Figures step = MinMedian(steps);
  const Figures handler = MinMedian(handlers);
  state.counters["handler_min_ms"] = handler.min;
  state.counters["handler_median_ms"] = handler.median;
  const Figures baseline = MinMedian(BaselineRepaints(50));
  state.counters["step_min_ms"] = step.min;
  state.counters["step_median_ms"] = step.median;
  state.counters["repaint_min_ms"] = baseline.min;
  state.counters["repaint_median_ms"] = baseline.median;
  state.counters["ratio"] = step.median / baseline.median;
  state.counters["goal_ms"] = 3.0;
}

BENCHMARK(BM_RowStepInProcess)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
