#include "skin/skinpanel.h"

namespace skin {

TSkinPanel::TSkinPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("SkinPanel"));
  setAttribute(Qt::WA_StyledBackground, true);
}

void TSkinPanel::AnchorRight(QWidget* child, int rightMargin) {
  fRightAnchored.append({child, rightMargin});
  child->move(width() - rightMargin - child->width(), child->y());
}

void TSkinPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  for (const auto& [child, margin] : fRightAnchored) child->move(width() - margin - child->width(), child->y());
}

}  // namespace skin
