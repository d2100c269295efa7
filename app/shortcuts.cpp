#include "app/shortcuts.h"

#include "app/fMain.h"
#include "platform/physicalkey.h"

#include <QAction>
#include <QKeySequence>

namespace app {

namespace {

struct TShortcut {
  uint16_t virtualKey;
  Qt::KeyboardModifiers modifiers;
  QAction* TMainForm::*action;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr uint16_t kF2 = platform::vk::kF1 + 1;

// An action's first entry is the shortcut its menu items show.
const TShortcut kShortcuts[] = {
    {kF2, kNone, &TMainForm::OpenAction},
    {'O', kNone, &TMainForm::OpenAction},
    {'I', kNone, &TMainForm::InfoAction},
    {'0', kCtrl, &TMainForm::Zoom100Action},
    {'K', kCtrl, &TMainForm::AutoFitAction},
    {'K', kNone, &TMainForm::AutoFitAction},
    {'W', kCtrl, &TMainForm::CloseAction},
    {'M', kNone, &TMainForm::MaxSelectWidthAction},
    {'H', kNone, &TMainForm::ShadowAction},
    {platform::vk::kHome, kCtrl, &TMainForm::ResetSelAction},
    {'S', kNone, &TMainForm::ActionSound},
    {'1', kShift, &TMainForm::ActionMarkAsFirstRow},
    {'S', kCtrl, &TMainForm::ActionSaveAs},
};

// The Qt key of a virtual key of the table: function keys, Home, digits and
// letters.
Qt::Key QtKey(uint16_t virtualKey) {
  namespace vk = platform::vk;
  if (virtualKey >= vk::kF1 && virtualKey < vk::kF1 + 24)
    return Qt::Key(Qt::Key_F1 + (virtualKey - vk::kF1));
  if (virtualKey == vk::kHome) return Qt::Key_Home;
  return Qt::Key(virtualKey);  // '0'..'9' and 'A'..'Z' are Qt's keys too
}

}  // namespace

QAction* ShortcutAction(TMainForm& form, uint16_t virtualKey, Qt::KeyboardModifiers modifiers) {
  modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
  for (const TShortcut& shortcut : kShortcuts)
    if (shortcut.virtualKey == virtualKey && shortcut.modifiers == modifiers)
      return form.*shortcut.action;
  return nullptr;
}

void ShowShortcutsInMenus(TMainForm& form) {
  for (const TShortcut& shortcut : kShortcuts) {
    QAction* action = form.*shortcut.action;
    if (!action->shortcut().isEmpty()) continue;  // shown already: the first entry
    action->setShortcut(
        QKeySequence(QKeyCombination(shortcut.modifiers, QtKey(shortcut.virtualKey))));
    action->setShortcutContext(Qt::WidgetShortcut);
  }
}

}  // namespace app
