// The row keys: the band moves by a row or a pixel, changes its height, jumps
// to a row, to the top or to the bottom, or the view zooms, when the key is
// released. The window sees every key before the focused control does.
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

namespace vk = platform::vk;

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

void ReportError(TMainForm& form, const std::exception& error) {
  form.Dialogs().ShowError(&form, vok::ErrorMessage(error));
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
    const bool first = fFilter.Press(key, event.timestamp(), event.isAutoRepeat());
    QAction* action = ShortcutAction(fForm, key, event.modifiers());
    if (!action || !action->isEnabled()) return false;
    if (!first) return true;
    try {
      action->trigger();
    } catch (const std::exception& error) {
      ReportError(fForm, error);
    }
    return true;
  }

  // A key coming up goes to the row keys; a held key acts once, at its real
  // release. A release held back goes on to the focused control meanwhile.
  bool RouteRelease(const QKeyEvent& event, uint16_t key) {
    if (key == 0) return false;
    const platform::TKeyRelease release{key, event.modifiers() & kKeyModifiers, event.timestamp()};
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
    try {
      fForm.FormKeyUp(key, release.modifiers);
    } catch (const std::exception& error) {
      ReportError(fForm, error);
    }
    return key == 0;
  }

  TMainForm& fForm;
  platform::TKeyRepeatFilter fFilter;
  QTimer fSettle;
  const QEvent* fLastEvent = nullptr;
  QPointer<QWidget> fLastReceiver;
};

namespace {

// The band's exclusive bottom edge that the moves down test against: a row
// step may bring it to this edge, a pixel step one past it, to the picture's
// last row but one, where the default band and End also put it.
int64_t LowestBottomForMovesDown(int64_t pictureHeight) { return pictureHeight - 2; }

enum class TModifierSet { None, Shift, Ctrl, Other };

TModifierSet ModifierSet(Qt::KeyboardModifiers modifiers) {
  modifiers &= kKeyModifiers;
  if (modifiers == Qt::NoModifier) return TModifierSet::None;
  if (modifiers == Qt::ShiftModifier) return TModifierSet::Shift;
  if (modifiers == Qt::ControlModifier) return TModifierSet::Ctrl;
  return TModifierSet::Other;
}

}  // namespace

// Carries out the key's entry of the row key table. Key becomes 0 for every
// key of the table, also when its move does not fit; then the row caption is
// refreshed and the settings are written. Painting stays locked throughout,
// so the view repaints once.
void TMainForm::FormKeyUp(uint16_t& key, Qt::KeyboardModifiers shift) {
  iv::TImageView& view = View();
  view.LockPaint();
  try {
    const iv::TIVBox band = view.SelectedRect();
    const int32_t x = band.x, y = band.y, h = band.height;
    const int32_t x2 = band.x + band.width;
    const int64_t y64 = y, h64 = h;
    const int64_t pictureHeight = view.IVBitmap()->Height();
    const int64_t lowest = LowestBottomForMovesDown(pictureHeight);
    const TModifierSet modifiers = ModifierSet(shift);
    const bool plain = modifiers == TModifierSet::None;
    bool inTable = true;

    if (plain && key >= '1' && key <= '9') {
      GoToRow(key - '0');
    } else if (plain && key >= vk::kNumpad0 + 1 && key <= vk::kNumpad0 + 9) {
      GoToRow(key - vk::kNumpad0);
    } else if (plain && (key == '0' || key == vk::kNumpad0)) {
      GoToRow(10);
    } else if (key == vk::kAdd && (plain || modifiers == TModifierSet::Shift)) {
      if (plain)
        view.ZoomIn();
      else
        view.SetZoom(view.ZoomX() + 5.0);
      UpdateZoomCaption(kCurrentZoom);
      EnsureSelectionVisible();
    } else if (key == vk::kSubtract && (plain || modifiers == TModifierSet::Shift)) {
      if (plain)
        view.ZoomOut();
      else
        view.SetZoom(view.ZoomX() - 5.0);
      UpdateZoomCaption(kCurrentZoom);
    } else if (key == vk::kUp && plain) {
      if (y > 0 && y64 - h64 >= 0) {  // one row up
        view.Select(x, y - h, x2, y);
        EnsureSelectionVisible();
        PlayStepSound();
      }
    } else if (key == vk::kUp && modifiers == TModifierSet::Shift) {
      if (y >= 0 && h > 2) view.Select(x, y, x2, y + h - 1);  // one pixel lower
    } else if (key == vk::kUp && modifiers == TModifierSet::Ctrl) {
      if (y > 0) {  // one pixel up
        view.Select(x, y - 1, x2, y + h - 1);
        EnsureSelectionVisible();
      }
    } else if (key == vk::kDown && plain) {
      if (y64 + 2 * h64 <= lowest) {  // one row down
        view.Select(x, y + h, x2, y + 2 * h);
        EnsureSelectionVisible();
        PlayStepSound();
      }
    } else if (key == vk::kDown && modifiers == TModifierSet::Shift) {
      if (y64 + h64 <= lowest) view.Select(x, y, x2, y + h + 1);  // one pixel higher
    } else if (key == vk::kDown && modifiers == TModifierSet::Ctrl) {
      if (y64 + h64 <= lowest) {  // one pixel down
        view.Select(x, y + 1, x2, y + h + 1);
        EnsureSelectionVisible();
      }
    } else if (key == vk::kHome && plain) {
      if (FFirstRowY != -1) {
        GoToRow(kTopMostRow);
      } else {
        view.Select(x, 0, x2, h);
        if (view.ViewY() > 0) view.SetViewY(0);
      }
    } else if (key == vk::kEnd && plain) {
      if (FFirstRowY != -1) {
        GoToRow(1);
      } else {
        const int32_t top = int32_t(pictureHeight - h64 - 1);
        view.Select(x, top, x2, int32_t(pictureHeight - 1));
        ScrollDownToPictureY(top);
      }
    } else {
      inTable = false;
    }

    if (inTable) {
      key = 0;
      UpdateRowCaption();
      SaveSettings();
    }
  } catch (...) {
    view.UnLockPaint();
    throw;
  }
  view.UnLockPaint();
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
