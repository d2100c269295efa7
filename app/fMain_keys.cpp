// The row keys: the band moves by a row or a pixel, changes its height, jumps
// to a row, to the top or to the bottom, or the view zooms, when the key is
// released. The window sees every key before the focused control does.
#include "app/fMain.h"

#include "app/shortcuts.h"
#include "platform/keyinjection.h"
#include "platform/physicalkey.h"
#include "support/errors.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace app {

namespace {

namespace vk = platform::vk;

constexpr Qt::KeyboardModifiers kKeyModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// Whether the window sees the keys before its controls: it is the active
// window and neither a popup menu nor a modal dialog has the keys.
bool PreviewActive(const TMainForm& form) {
  if (!form.isActiveWindow() || QApplication::activePopupWidget()) return false;
  const QWidget* modal = QApplication::activeModalWidget();
  return !modal || modal == &form;
}

void ReportError(TMainForm& form, const std::exception& error) {
  const auto* own = dynamic_cast<const vok::Exception*>(&error);
  form.Dialogs().ShowError(&form, own ? own->Message() : QString::fromLocal8Bit(error.what()));
}

// A key going down runs the action whose shortcut it is. Held keys repeat
// their press; the repeats are swallowed so that a switch does not flicker.
bool RouteKeyPress(TMainForm& form, const QKeyEvent& event) {
  QAction* action = ShortcutAction(form, platform::VirtualKey(event), event.modifiers());
  if (!action || !action->isEnabled()) return false;
  if (event.isAutoRepeat()) return true;
  try {
    action->trigger();
  } catch (const std::exception& error) {
    ReportError(form, error);
  }
  return true;
}

// A key coming up goes to the row keys; a held key acts once, at its release.
bool RouteKeyRelease(TMainForm& form, const QKeyEvent& event) {
  if (event.isAutoRepeat()) return false;
  uint16_t key = platform::VirtualKey(event);
  if (key == 0) return false;
  try {
    form.FormKeyUp(key, event.modifiers() & kKeyModifiers);
  } catch (const std::exception& error) {
    ReportError(form, error);
  }
  return key == 0;
}

bool RouteKey(TMainForm& form, QKeyEvent& event) {
  const bool handled = event.type() == QEvent::KeyPress ? RouteKeyPress(form, event)
                                                        : RouteKeyRelease(form, event);
  if (handled) event.accept();
  return handled;
}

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
      if (plain) view.ZoomIn();
      else view.SetZoom(view.ZoomX() + 5.0);
      UpdateZoomCaption(-1.0);
      EnsureSelectionVisible();
    } else if (key == vk::kSubtract && (plain || modifiers == TModifierSet::Shift)) {
      if (plain) view.ZoomOut();
      else view.SetZoom(view.ZoomX() - 5.0);
      UpdateZoomCaption(-1.0);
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
      if (y64 + 2 * h64 <= pictureHeight - 2) {  // one row down
        view.Select(x, y + h, x2, y + 2 * h);
        EnsureSelectionVisible();
        PlayStepSound();
      }
    } else if (key == vk::kDown && modifiers == TModifierSet::Shift) {
      if (y64 + h64 <= pictureHeight - 2) view.Select(x, y, x2, y + h + 1);  // one pixel higher
    } else if (key == vk::kDown && modifiers == TModifierSet::Ctrl) {
      if (y64 + h64 <= pictureHeight - 2) {  // one pixel down
        view.Select(x, y + 1, x2, y + h + 1);
        EnsureSelectionVisible();
      }
    } else if (key == vk::kHome && plain) {
      if (FFirstRowY != -1) {
        GoToRow(-1);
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

// Key preview. A key that no entry takes may be offered again by each widget
// it passes on its way up to the window; that changes nothing.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if ((widget == this || isAncestorOf(widget)) && PreviewActive(*this) &&
        RouteKey(*this, *static_cast<QKeyEvent*>(event)))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The window's own keys, when the key preview has not seen them already.
void TMainForm::keyPressEvent(QKeyEvent* event) {
  if (PreviewActive(*this) || !RouteKey(*this, *event)) QWidget::keyPressEvent(event);
}

void TMainForm::keyReleaseEvent(QKeyEvent* event) {
  if (PreviewActive(*this) || !RouteKey(*this, *event)) QWidget::keyReleaseEvent(event);
}

}  // namespace app
