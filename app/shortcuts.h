#pragma once
// The keyboard shortcuts of the main window's actions, by virtual-key code
// and exact modifier set. They act when the key goes down.

#include <Qt>

#include <cstdint>

class QAction;

namespace app {

class TMainForm;

// The action whose shortcut is this key with exactly these modifiers (only
// Shift, Ctrl and Alt count), or null.
QAction* ShortcutAction(TMainForm& form, uint16_t virtualKey, Qt::KeyboardModifiers modifiers);

}  // namespace app
