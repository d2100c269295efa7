/*
 * Returns a multi-rectangle region's bounding rectangle when its rectangles cover at least half of
 * it: two 10x10 rectangles join inside 20x10, not inside 50x10.
 */
#include "skin/joinedrepaint.h"

namespace skin {

std::optional<QRect> JoinedRepaint(const QRegion& pending) {
  if (pending.rectCount() < 2) return std::nullopt;
  const QRect around = pending.boundingRect();
  qint64 covered = 0;
  for (const QRect& rect : pending) covered += qint64{rect.width()} * rect.height();
  if (2 * covered < qint64{around.width()} * around.height()) return std::nullopt;
  return around;
}

}  // namespace skin
