// The key preview: shortcuts act when their key goes down, row keys when it
// comes up (the band moves by a row or a pixel, changes its height, jumps to
// a row, to the top or to the bottom, or the view zooms). The window sees
// every key before the focused control does.
#include "app/fMain.h"

#include "app/shortcuts.h"
#include "platform/keyinjection.h"
#include "platform/keyrepeat.h"
#include "platform/physicalkey.h"
#include "platform/x11autorepeat.h"
#include "support/errors.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace app {

namespace {

constexpr Qt::KeyboardModifiers kKeyModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// How long a release that may be an unmarked auto-repeat is held back
// waiting for the press that would pair with it.
constexpr int kReleaseSettleMs = 30;

// Whether the window sees the keys before its controls: it is the active
// window and neither a popup menu nor a modal dialog has the keys.
bool PreviewActive(const TMainForm& form) {
  if (!form.isActiveWindow() || QApplication::activePopupWidget()) return false;
  const QWidget* modal = QApplication::activeModalWidget();
  return !modal || modal == &form;
}

// The view's own zoom steps, or five percent more or less (the view ignores
// a zoom of 0 or less).
void ZoomBy(iv::TImageView& view, TZoomStep step) {
  if (step == TZoomStep::In) view.ZoomIn();
  if (step == TZoomStep::Out) view.ZoomOut();
  if (step == TZoomStep::FivePercentMore) view.SetZoom(view.ZoomX() + 5.0);
  if (step == TZoomStep::FivePercentLess) view.SetZoom(view.ZoomX() - 5.0);
}

// Paints what waits to be painted in the window and hands it to the window
// system.
void ShowPendingPaints(QWidget& window) {
  QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

}  // namespace

// The key preview's routing: presses to the shortcuts, real releases to the
// row keys, the repeats of a held key to neither.
class TKeyRouting : public QObject {
 public:
  explicit TKeyRouting(TMainForm& form)
      : QObject(&form),
        fForm(form),
        fFilter(platform::KeyReleasesMayRepeat(platform::EnableDetectableAutoRepeat())) {
    fSettle.setSingleShot(true);
    fSettle.setInterval(kReleaseSettleMs);
    connect(&fSettle, &QTimer::timeout, this, [this] {
      if (const auto release = fFilter.TakeHeldBack()) KeyUp(*release);
    });
  }

  // Whether the key event was taken. An event that no one takes goes on to
  // each parent of its receiver, and the application's event filter sees it
  // again there: it is routed once, at the first receiver.
  bool Route(QKeyEvent& event, QWidget* receiver) {
    const bool offeredAgain = &event == fLastEvent && fLastReceiver && receiver != fLastReceiver &&
                              receiver->isAncestorOf(fLastReceiver);
    fLastEvent = &event;
    fLastReceiver = receiver;
    if (offeredAgain) return false;
    const uint16_t key = platform::VirtualKey(event);
    if (const auto release = fFilter.TakeHeldBackBefore(key, event.timestamp())) KeyUp(*release);
    const bool handled =
        event.type() == QEvent::KeyPress ? RoutePress(event, key) : RouteRelease(event, key);
    if (handled) event.accept();
    return handled;
  }

  // Keys that are down while the window is inactive come up elsewhere.
  void Deactivated() { fFilter.Forget(); }

 private:
  // A key going down runs the action whose shortcut it is, once: the
  // repeats of a held key are swallowed so that a switch does not flicker.
  bool RoutePress(const QKeyEvent& event, uint16_t key) {
    const bool first = fFilter.Press(key, event.modifiers() & kKeyModifiers, event.timestamp(),
                                     event.isAutoRepeat());
    QAction* action = ShortcutAction(fForm, key, event.modifiers());
    if (!action || !action->isEnabled()) return false;
    // The action tells its own failures.
    if (first) action->trigger();
    return true;
  }

  // A key coming up goes to the row keys, with the modifiers held when it
  // went down: a combination acts once, as itself, even when its modifier is
  // let go first. A held key acts once, at its real release. A release held
  // back goes on to the focused control meanwhile.
  bool RouteRelease(const QKeyEvent& event, uint16_t key) {
    if (key == 0) return false;
    platform::TKeyRelease release{key, event.modifiers() & kKeyModifiers, event.timestamp()};
    switch (fFilter.Release(release, event.isAutoRepeat())) {
      case platform::TKeyRepeatFilter::TVerdict::Real:
        return KeyUp(release);
      case platform::TKeyRepeatFilter::TVerdict::HeldBack:
        fSettle.start();
        return false;
      case platform::TKeyRepeatFilter::TVerdict::Repeat:
        return false;
    }
    return false;
  }

  // Whether the row keys took the release.
  bool KeyUp(const platform::TKeyRelease& release) {
    uint16_t key = release.key;
    fForm.RunCommand([&] { fForm.FormKeyUp(key, release.modifiers); });
    return key == 0;
  }

  TMainForm& fForm;
  platform::TKeyRepeatFilter fFilter;
  QTimer fSettle;
  const QEvent* fLastEvent = nullptr;
  QPointer<QWidget> fLastReceiver;
};

// Carries out the key's entry of the row key table (keytable.cpp). Key
// becomes 0 for every row key, also when its move does not fit; then the
// window shows the view's new frame, the captions are refreshed and shown,
// and the settings are written. Painting stays locked while the key acts, so
// the view repaints once; the settings file waits for the frame, as the
// knitter does not.
void TMainForm::FormKeyUp(uint16_t& key, Qt::KeyboardModifiers shift) {
  iv::TImageView& view = View();
  bool acted = false;
  view.LockPaint();
  try {
    const iv::TIVBox band = view.SelectedRect();
    const TBandPlace place{
        band.x, band.y, band.width, band.height, view.IVBitmap()->Height(), FFirstRowY != -1};
    if (const std::optional<TRowKeyAction> action = RowKeyAction(key, shift, place)) {
      CarryOut(*action);
      key = 0;
      acted = true;
    }
  } catch (...) {
    view.UnLockPaint();
    throw;
  }
  view.UnLockPaint();
  if (!acted) return;
  // The repaints the key asked for, now rather than when the event loop
  // comes round to them: the view's frame and the captions of the zoom and
  // the row, painted and handed to the window system together, so that the
  // screen shows them in one piece.
  UpdateZoomCaption(kCurrentZoom);
  UpdateRowCaption();
  ShowPendingPaints(*window());
  SaveSettings();
}

void TMainForm::CarryOut(const TRowKeyAction& action) {
  iv::TImageView& view = View();
  if (action.select) view.Select(action.x1, action.y1, action.x2, action.y2);
  if (action.row != 0) GoToRow(action.row);
  if (action.zoom != TZoomStep::None) ZoomBy(view, action.zoom);
  if (action.scrollToTop && view.ViewY() > 0) view.SetViewY(0);
  if (action.scrollDownToBand) ScrollDownToPictureY(action.y1);
  if (action.ensureVisible) EnsureSelectionVisible();
  if (action.stepSound) PlayStepSound();
}

void TMainForm::FormResize() { EnsureSelectionVisible(); }

void TMainForm::Action_UpExecute() { platform::InjectKeyStroke(this, Qt::Key_Up); }

void TMainForm::Action_DownExecute() { platform::InjectKeyStroke(this, Qt::Key_Down); }

void TMainForm::CreateKeyRouting() { fKeyRouting = new TKeyRouting(*this); }

// Key preview: the window routes the keys of its controls before they do.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if ((widget == this || isAncestorOf(widget)) && PreviewActive(*this) &&
        fKeyRouting->Route(*static_cast<QKeyEvent*>(event), widget))
      return true;
  } else if (type == QEvent::WindowDeactivate && watched == this) {
    fKeyRouting->Deactivated();
  }
  return QWidget::eventFilter(watched, event);
}

// The window's own keys, when the key preview has not seen them already.
void TMainForm::keyPressEvent(QKeyEvent* event) {
  if (PreviewActive(*this) || !fKeyRouting->Route(*event, this)) QWidget::keyPressEvent(event);
}

void TMainForm::keyReleaseEvent(QKeyEvent* event) {
  if (PreviewActive(*this) || !fKeyRouting->Route(*event, this)) QWidget::keyReleaseEvent(event);
}

}  // namespace app
