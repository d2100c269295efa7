/*
 * Posts a press and then a release of one key to the focused widget, carrying only the Shift,
 * Control, Alt and Meta keys held now.
 */
#include "platform/keyinjection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

void InjectKeyStroke(QWidget* window, Qt::Key key) {
  QWidget* receiver = window->focusWidget();
  if (!receiver) receiver = window;
  const Qt::KeyboardModifiers held =
      QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                   Qt::AltModifier | Qt::MetaModifier);
  // Posted in this order, the press is delivered before the release, and both after the caller
  // returns.
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    QCoreApplication::postEvent(receiver, new QKeyEvent(type, key, held));
}

}  // namespace platform
