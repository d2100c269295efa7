#pragma once
// The keyboard shortcuts of the main window's actions, as the key table
// (keytable.h) gives them: the key matching (shortcuts act when the key goes
// down) and the shortcut texts the menus show.

#include <Qt>

#include <cstdint>

class QAction;

namespace app {

class TMainForm;

// The action whose shortcut is this key with exactly these modifiers (only
// Shift, Ctrl and Alt count), or null.
QAction* ShortcutAction(TMainForm& form, uint16_t virtualKey, Qt::KeyboardModifiers modifiers);

// Gives each action with a shortcut its first one as the text its menu items
// show. The text is shown only: the window matches the keys itself, by
// physical key (Qt's own shortcut handling is confined to the action's
// widgets).
void ShowShortcutsInMenus(TMainForm& form);

}  // namespace app
