/*
 * Connects a TImageView model to a scroll area. The model's signals lead to RepaintChanges and
 * SyncScrollBars, and scroll-bar values and mouse events go back into the model, the mouse through
 * ViewInput. paintEvent has ViewRenderer draw the frame. RepaintChanges compares the scene last
 * requested with the current one and asks only for what differs, while fPendingRepaint holds what
 * was asked for and not yet painted. Two timers run extra turns: one scrolls while a drag wants
 * scrolling at the edge, the other builds reduced copies after a paint until the renderer's
 * BuildAhead returns false.
 */
#include "imageviewwidget.h"

#include "framecopy.h"
#include "viewinput.h"
#include "viewrenderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace iv {
namespace {

constexpr int kAutoScrollInterval = 30;  // ms between scroll steps at the edge

Qt::ScrollBarPolicy PolicyFor(bool visible) {
  return visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

void SyncBar(QScrollBar* bar, int maximum, int page, int step, int value) {
  // The blocker keeps setRange and setValue from emitting valueChanged, which would call SetViewX
  // or SetViewY back into the model while its own values are being copied out.
  const QSignalBlocker blocker(bar);
  bar->setRange(0, maximum);
  bar->setPageStep(page);
  bar->setSingleStep(step);
  bar->setValue(value);
}

}  // namespace

TImageViewWidget::TImageViewWidget(QWidget* parent)
    : QAbstractScrollArea(parent),
      fView(std::make_unique<TImageView>()),
      fInput(std::make_unique<ViewInput>(*fView)),
      fRenderer(std::make_unique<ViewRenderer>()) {
  setFrameShape(QFrame::NoFrame);
  viewport()->setMouseTracking(true);
  // Each paint covers its region itself (a fill, the shown frame or the rendered one), so Qt need
  // not erase the background first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  connect(fView.get(), &TImageView::repaintNeeded, this, &TImageViewWidget::RepaintChanges);
  connect(fView.get(), &TImageView::geometryChanged, this, &TImageViewWidget::SyncScrollBars);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { fView->SetViewX(value); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { fView->SetViewY(value); });
  fAutoScroll.setInterval(kAutoScrollInterval);
  connect(&fAutoScroll, &QTimer::timeout, this, [this] {
    fInput->AutoScroll();
    AfterInput();
  });
  // A zero interval: a turn runs once the pending events are handled.
  fBuildAhead.setInterval(0);
  connect(&fBuildAhead, &QTimer::timeout, this, [this] {
    if (!fRenderer->BuildAhead(*fView, viewport()->size(), viewport()->devicePixelRatioF()))
      fBuildAhead.stop();
  });
  // Gives the model the widget's starting size before any resize event arrives.
  SyncBounds();
}

TImageViewWidget::~TImageViewWidget() = default;

void TImageViewWidget::ReleaseDisplayCopies() {
  // Stopped first, so that no build-ahead turn rebuilds what Release lets go.
  fBuildAhead.stop();
  fRenderer->Release();
}

void TImageViewWidget::SyncBounds() {
  // The thickness goes in before the outer size, so SetBounds works with the current one.
  fView->SetScrollBarExtent(verticalScrollBar()->sizeHint().width());
  fView->SetBounds(width(), height());
  SyncScrollBars();
}

void TImageViewWidget::SyncScrollBars() {
  // Visibility is the model's decision; the bars are forced on or off rather than left to Qt.
  setHorizontalScrollBarPolicy(PolicyFor(fView->HorzScrollBarVisible()));
  setVerticalScrollBarPolicy(PolicyFor(fView->VertScrollBarVisible()));
  SyncBar(horizontalScrollBar(), fView->MaxViewX(), fView->ClientWidth(),
          fView->HorzScrollLineStep, fView->ViewX());
  SyncBar(verticalScrollBar(), fView->MaxViewY(), fView->ClientHeight(),
          fView->VertScrollLineStep, fView->ViewY());
  RepaintChanges();
}

void TImageViewWidget::RepaintChanges() {
  // A locked view keeps showing what it showed; unlocking asks again.
  if (fView->PaintLockCount() > 0) return;
  const double dpr = viewport()->devicePixelRatioF();
  const ViewScene now =
      fRenderer->Scene(*fView, viewport()->size(), dpr, fInput->Hint(), fInput->HintPos());
  // ChangeBetween gives what differs from the scene last requested, and LogicalChange puts it in
  // logical viewport pixels; at dpr 2 a scroll of 10 logical pixels moves the renderer's pixels by
  // 20 device pixels.
  const SceneChange change =
      LogicalChange(ChangeBetween(fRequested, now), dpr, viewport()->size());
  // Stored before the repaints run, so the next call compares against what the screen will show
  // once they are done.
  fRequested = now;
  if (!change.scroll.isNull()) {
    fRenderer->Scroll(change.scroll * dpr);
    viewport()->scroll(change.scroll.x(), change.scroll.y());
    // The moved pixels reach the screen with the repaint.
    fPendingRepaint += viewport()->rect();
  }
  if (!change.region.isEmpty()) {
    fPendingRepaint += change.region;
    viewport()->update(change.region);
  }
}

void TImageViewWidget::paintEvent(QPaintEvent* event) {
  // What this paint covers is no longer pending.
  fPendingRepaint -= event->region();
  QPainter painter(viewport());
  if (fView->PaintLockCount() > 0) {
    // Locked: the view keeps showing what it showed before.
    if (fRenderer->Shown().isNull())
      painter.fillRect(viewport()->rect(), QColor(fView->Background()));
    else
      DrawFrame(painter, fRenderer->Shown(), event->region());
    return;
  }
  // Drawn straight into the window where it can be; painted there otherwise.
  const double dpr = viewport()->devicePixelRatioF();
  const std::optional<WindowImage> window = PlainWindowImage(painter, dpr);
  const QImage& frame = fRenderer->Render(*fView, viewport()->size(), dpr, fInput->Hint(),
                                          fInput->HintPos(), event->region(),
                                          window ? &*window : nullptr);
  // Without a window image the frame was rendered off screen and is copied here.
  if (!window) painter.drawImage(0, 0, frame);
  if (fRenderer->ShowsPreview()) ScheduleFullQuality();
  // Restarted after each paint; it stops itself once BuildAhead reports nothing left.
  if (!fBuildAhead.isActive()) fBuildAhead.start();
}

void TImageViewWidget::ScheduleFullQuality() {
  // The flag keeps at most one queued call; previews shown before it runs share it.
  if (fFullQualityScheduled) return;
  fFullQualityScheduled = true;
  // Queued, so it runs after this paint returns and the preview has reached the screen.
  QMetaObject::invokeMethod(
      this,
      [this] {
        fFullQualityScheduled = false;
        fRenderer->CompletePreview(*fView);
        // repaint paints at once instead of waiting like update.
        viewport()->repaint();
      },
      Qt::QueuedConnection);
}

void TImageViewWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  SyncBounds();
}

void TImageViewWidget::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A style change can change the scroll-bar thickness the model needs.
  if (event->type() == QEvent::StyleChange) SyncBounds();
}

void TImageViewWidget::scrollContentsBy(int, int) {
  // The offsets live in the model, which asks for the repaint.
}

void TImageViewWidget::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to the base class.
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  fInput->Press(event->position().toPoint(), event->button(), event->modifiers());
  AfterInput();
}

void TImageViewWidget::mouseMoveEvent(QMouseEvent* event) {
  fInput->Move(event->position().toPoint());
  AfterInput();
}

void TImageViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  fInput->Release(event->position().toPoint(), event->button());
  AfterInput();
}

void TImageViewWidget::wheelEvent(QWheelEvent* event) {
  if (fView->MouseWheelAction == TIVMouseWheelAction::ivmwNone) {
    // Ignored, the wheel goes on to the parent widget.
    event->ignore();
    return;
  }
  fInput->Wheel(event->position().toPoint(), event->angleDelta());
  event->accept();
}

void TImageViewWidget::keyPressEvent(QKeyEvent* event) {
  // Keys belong to the window that holds the view.
  event->ignore();
}

void TImageViewWidget::AfterInput() {
  viewport()->setCursor(fInput->Cursor());
  if (fInput->WantsAutoScroll()) {
    // Started only when idle: start on a running timer would restart its interval at every mouse
    // move.
    if (!fAutoScroll.isActive()) fAutoScroll.start();
  } else {
    fAutoScroll.stop();
  }
  RepaintChanges();
}

}  // namespace iv
