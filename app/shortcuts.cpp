#include "app/shortcuts.h"

#include "app/fMain.h"
#include "platform/physicalkey.h"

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

}  // namespace

QAction* ShortcutAction(TMainForm& form, uint16_t virtualKey, Qt::KeyboardModifiers modifiers) {
  modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
  for (const TShortcut& shortcut : kShortcuts)
    if (shortcut.virtualKey == virtualKey && shortcut.modifiers == modifiers)
      return form.*shortcut.action;
  return nullptr;
}

}  // namespace app
