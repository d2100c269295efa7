/*
 * Binds keys to the main form's actions through the key table. ShortcutAction looks up the command
 * for a key and its modifiers and returns that command's action. ShowShortcutsInMenus writes each
 * command's first table key onto its action so that menus show it. Both go through ActionOf, so
 * any new TCommand needs a case there.
 */
#include "app/shortcuts.h"

#include "app/fMain.h"
#include "app/keytable.h"
#include "platform/physicalkey.h"

#include <QAction>
#include <QKeySequence>

namespace app {

namespace {

// The action that runs a command.
QAction* ActionOf(TMainForm& form, TCommand command) {
  switch (command) {
    case TCommand::Open:
      return form.OpenAction;
    case TCommand::Info:
      return form.InfoAction;
    case TCommand::Zoom100:
      return form.Zoom100Action;
    case TCommand::AutoFit:
      return form.AutoFitAction;
    case TCommand::Close:
      return form.CloseAction;
    case TCommand::MaxSelectWidth:
      return form.MaxSelectWidthAction;
    case TCommand::Shadow:
      return form.ShadowAction;
    case TCommand::ResetBand:
      return form.ResetSelAction;
    case TCommand::Sound:
      return form.ActionSound;
    case TCommand::MarkFirstRow:
      return form.ActionMarkAsFirstRow;
    case TCommand::SaveAs:
      return form.ActionSaveAs;
  }
  return nullptr;
}

// The Qt key of a shortcut's virtual key: function keys, Home, digits and
// letters.
Qt::Key QtKey(uint16_t virtualKey) {
  namespace vk = platform::vk;
  // Function keys run on from F1 in both key sets, so the offset carries over: F1 + 4 gives
  // Qt::Key_F1 + 4, which is F5, across the 24 keys F1 to F24.
  if (virtualKey >= vk::kF1 && virtualKey < vk::kF1 + 24)
    return Qt::Key(Qt::Key_F1 + (virtualKey - vk::kF1));
  if (virtualKey == vk::kHome) return Qt::Key_Home;
  return Qt::Key(virtualKey);  // '0'..'9' and 'A'..'Z' are Qt's keys too
}

}  // namespace

QAction* ShortcutAction(TMainForm& form, uint16_t virtualKey, Qt::KeyboardModifiers modifiers) {
  const std::optional<TCommand> command = ShortcutCommand(virtualKey, modifiers);
  return command ? ActionOf(form, *command) : nullptr;
}

void ShowShortcutsInMenus(TMainForm& form) {
  for (const TKeyEntry& entry : KeyTable()) {
    if (!entry.command) continue;
    QAction* action = ActionOf(form, *entry.command);
    // An action named by several table entries keeps the keys of the earliest entry, because later
    // entries find its shortcut already set.
    if (!action->shortcut().isEmpty()) continue;  // shown already: the first entry
    action->setShortcut(QKeySequence(QKeyCombination(entry.modifiers, QtKey(entry.firstKey))));
    // With the context limited to the action's own widgets, the sequence serves as a menu label
    // rather than a window-wide trigger.
    action->setShortcutContext(Qt::WidgetShortcut);
  }
}

}  // namespace app
