// Which repaints of a window are painted as the one rectangle around them.
#include <gtest/gtest.h>

#include <QRegion>

#include <optional>

#include "skin/joinedrepaint.h"

namespace {

// A pending region and the one rectangle it should be painted as, or nullopt when it stays as it
// is.
struct JoinCase {
  const char* name;
  QRegion pending;
  std::optional<QRect> joined;
};

TEST(JoinedRepaint, FewRectanglesCoveringMostOfTheirSurroundingAreJoined) {
  const QRect view(3, 81, 1914, 996);
  const QRect caption(1674, 7, 59, 22);
  // "exactly half": two 10×5 rectangles cover 100 of their 10×20 surround of 200, so they are
  // joined. Moved down one line, the surround becomes 10×21 = 210, and they are not joined.
  const JoinCase cases[] = {
      {"nothing waits", QRegion(), std::nullopt},
      {"one rectangle is one already", QRegion(view), std::nullopt},
      {"a caption and the whole view", QRegion(caption) + view, QRect(3, 7, 1914, 1070)},
      {"a caption and a row band far below it", QRegion(caption) + QRect(3, 600, 1914, 40),
       std::nullopt},
      {"two halves with a gap of a line", QRegion(0, 0, 100, 50) + QRect(0, 51, 100, 49),
       QRect(0, 0, 100, 100)},
      {"exactly half", QRegion(0, 0, 10, 5) + QRect(0, 15, 10, 5), QRect(0, 0, 10, 20)},
      {"less than half", QRegion(0, 0, 10, 5) + QRect(0, 16, 10, 5), std::nullopt},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(skin::JoinedRepaint(c.pending), c.joined);
  }
}

}  // namespace
