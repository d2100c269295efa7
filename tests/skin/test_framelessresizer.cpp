/*
 * Tests a resizer for frameless windows in two ways. First, the static EdgesAt maps a point in a
 * window of a given size to the window edges that lie within a border width. Second, a live
 * resizer installed on a shown widget must set the resize cursor on hover without repainting.
 * PaintCount counts paint events, so the second test can show that hover enter and leave cause
 * none.
 */
#include "skin/framelessresizer.h"

#include <QApplication>
#include <QHoverEvent>
#include <QPoint>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/common/qtapplication.h"

namespace {

// Counts the paint events of a widget.
class PaintCount : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

struct EdgeCase {
  QPoint point;
  Qt::Edges edges;
};

TEST(FramelessResizer, EdgesFollowTheBorderAroundTheWindow) {
  const QSize size(200, 100);
  // With a border of 3, x from 0 to 2 is the left edge and x = 3 is not. On a width of 200, x from
  // 197 to 199 is the right edge. A point in two borders, such as (0, 0), gives both edges.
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

// The pointer coming over the window or leaving it does not paint the
// window again (a whole 4K window each time); the edges still set the
// resize cursor.
TEST(FramelessResizer, ThePointerComingAndGoingDoesNotRepaintTheWindow) {
  qvtest::EnsureApplication();
  PaintCount window;
  skin::TFramelessResizer resizer(&window, 3);
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  // The count is reset after the first exposure and its pending events, so only paints caused by
  // the hover events below are counted.
  window.paints = 0;
  const QPointF inside(100, 50), edge(1, 50);
  QHoverEvent enter(QEvent::HoverEnter, inside, inside, QPointF(-1, -1));
  QApplication::sendEvent(&window, &enter);
  QApplication::processEvents();
  QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), inside);
  QApplication::sendEvent(&window, &leave);
  QApplication::processEvents();
  EXPECT_EQ(window.paints, 0);
  // x = 1 lies inside the 3-pixel left border, so this move alone must switch the cursor to
  // horizontal resize.
  QHoverEvent move(QEvent::HoverMove, edge, edge, inside);
  QApplication::sendEvent(&window, &move);
  EXPECT_EQ(window.cursor().shape(), Qt::SizeHorCursor);
}

}  // namespace
