#include "skin/textfit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace skin {

namespace {

bool HasFixedWidth(const QWidget& window) {
  return window.minimumWidth() == window.maximumWidth();
}

}  // namespace

int TextWidth(QWidget& control) {
  control.ensurePolished();  // the style sheet may set the font and padding
  if (auto* label = qobject_cast<QLabel*>(&control)) {
    if (label->text().isEmpty() || label->wordWrap()) return 0;
    return label->sizeHint().width();
  }
  if (auto* button = qobject_cast<QPushButton*>(&control)) {
    if (button->text().isEmpty()) return 0;
    // The style's frame and padding around the caption; the least width some
    // styles give every captioned button is no room the caption needs.
    QStyleOptionButton frame;
    frame.initFrom(button);
    if (button->autoDefault() || button->isDefault()) frame.features |= QStyleOptionButton::AutoDefaultButton;
    const QFontMetrics metrics = button->fontMetrics();
    return metrics.horizontalAdvance(button->text()) +
           button->style()
               ->sizeFromContents(QStyle::CT_PushButton, &frame, QSize(0, metrics.height()), button)
               .width();
  }
  if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
    if (button->text().isEmpty()) return 0;
    return button->sizeHint().width();
  }
  return 0;
}

void FitTexts(QWidget& window) {
  const QList<QWidget*> controls = window.findChildren<QWidget*>();
  for (QWidget* control : controls) {
    const int needed = TextWidth(*control);
    if (needed <= control->width()) continue;
    QWidget* parent = control->parentWidget();
    // The narrower of the control's margins stays between it and the edge
    // of a window that must grow.
    const int margin =
        parent ? std::max(0, std::min(control->x(),
                                      parent->width() - control->geometry().right() - 1))
               : 0;
    control->resize(needed, control->height());
    const int right = control->x() + needed + margin;
    if (parent && HasFixedWidth(*parent) && right > parent->width()) parent->setFixedWidth(right);
  }
}

}  // namespace skin
