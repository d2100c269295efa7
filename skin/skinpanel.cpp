#include "skin/skinpanel.h"

#include <algorithm>
#include <vector>

#include "skin/barfit.h"

namespace skin {

TSkinPanel::TSkinPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("SkinPanel"));
  setAttribute(Qt::WA_StyledBackground, true);
}

void TSkinPanel::AnchorRight(QWidget* child, int rightMargin) {
  fRightAnchored.append({child, rightMargin});
  Relayout();
}

void TSkinPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Relayout();
}

// The controls at fixed places, from the left, each take the room from the
// end of the one before to their own end; an anchored control takes its
// width and its margin on both sides.
void TSkinPanel::Relayout() {
  std::vector<QWidget*> placed;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool anchored =
        std::any_of(fRightAnchored.begin(), fRightAnchored.end(),
                    [child](const auto& anchor) { return anchor.first == child; });
    if (!anchored && !child->isWindow()) placed.push_back(child);
  }
  std::sort(placed.begin(), placed.end(),
            [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });

  std::vector<TBarEntry> entries;
  int end = 0;
  for (size_t i = 0; i < placed.size(); ++i) {
    const int right = std::max(end, placed[i]->geometry().right() + 1);
    const int rank = i == 0 ? 0 : static_cast<int>(placed.size() - i) + 1;
    entries.push_back({right - end, right - end, rank});
    end = right;
  }
  for (const auto& [child, margin] : fRightAnchored) {
    child->move(width() - margin - child->width(), child->y());
    const int room = 2 * margin + child->width();
    entries.push_back({room, room, 1});
  }
  const std::vector<int> widths = FitBar(entries, width());
  for (size_t i = 0; i < placed.size(); ++i) placed[i]->setVisible(widths[i] > 0);
  for (qsizetype k = 0; k < fRightAnchored.size(); ++k)
    fRightAnchored[k].first->setVisible(widths[placed.size() + static_cast<size_t>(k)] > 0);
}

}  // namespace skin
