#include "repaintstrips.h"

#include <utility>

namespace iv {
namespace {

// Smaller repaints reach the screen quickly enough in one piece.
constexpr double kLeastStripedPixels = 3.0e6;  // device pixels
constexpr int kStripCount = 4;

double DeviceArea(const QRegion& region, double dpr) {
  double area = 0;
  for (const QRect& rect : region) area += double(rect.width()) * rect.height();
  return area * dpr * dpr;
}

}  // namespace

SceneChange RepaintStrips::Take(const SceneChange& change, QSize client, double dpr,
                                bool striping) {
  const QRect whole(QPoint(0, 0), client);
  if (Pending()) {
    if (change.scroll.isNull())
      fKept += change.region;
    else
      fKept = whole;
    if (striping) return {};
    return {QPoint(), std::exchange(fKept, QRegion())};
  }
  // A scroll that uncovers this much is drawn again whole, in strips: the
  // window would send the whole area to the server in one piece after a
  // scroll of its pixels.
  if (!striping || DeviceArea(change.region, dpr) < kLeastStripedPixels) return change;
  fKept = change.scroll.isNull() ? change.region : QRegion(whole);
  return {};
}

std::vector<QRegion> RepaintStrips::TakeStrips() {
  const QRegion kept = std::exchange(fKept, QRegion());
  const QRect bounds = kept.boundingRect();
  std::vector<QRegion> strips;
  for (int i = 0; i < kStripCount; ++i) {
    const int top = bounds.top() + bounds.height() * i / kStripCount;
    const int bottom = bounds.top() + bounds.height() * (i + 1) / kStripCount;
    const QRegion strip = kept & QRect(bounds.left(), top, bounds.width(), bottom - top);
    if (!strip.isEmpty()) strips.push_back(strip);
  }
  return strips;
}

}  // namespace iv
