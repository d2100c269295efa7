#pragma once
// Synthesized keystrokes: a press and a release of one key, queued so that
// they reach the receiver's key handling after the current command returns,
// as a keystroke from the keyboard would.

#include <Qt>

class QWidget;

namespace platform {

// Queues a press and then a release of `key` for the widget that has the
// keyboard focus in `window` (the window itself when none has), both
// carrying the modifier keys held at this moment.
void InjectKeyStroke(QWidget* window, Qt::Key key);

}  // namespace platform
