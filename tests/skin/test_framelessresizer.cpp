#include "skin/framelessresizer.h"

#include <QPoint>
#include <QSize>

#include <gtest/gtest.h>

namespace {

struct EdgeCase {
  QPoint point;
  Qt::Edges edges;
};

TEST(FramelessResizer, EdgesFollowTheBorderAroundTheWindow) {
  const QSize size(200, 100);
  const EdgeCase cases[] = {
      {{100, 50}, {}},
      {{0, 50}, Qt::LeftEdge},
      {{2, 50}, Qt::LeftEdge},
      {{3, 50}, {}},
      {{199, 50}, Qt::RightEdge},
      {{197, 50}, Qt::RightEdge},
      {{100, 0}, Qt::TopEdge},
      {{100, 99}, Qt::BottomEdge},
      {{0, 0}, Qt::LeftEdge | Qt::TopEdge},
      {{199, 99}, Qt::RightEdge | Qt::BottomEdge},
      {{199, 0}, Qt::RightEdge | Qt::TopEdge},
  };
  for (const EdgeCase& c : cases)
    EXPECT_EQ(skin::TFramelessResizer::EdgesAt(size, c.point, 3), c.edges)
        << c.point.x() << "," << c.point.y();
}

}  // namespace
