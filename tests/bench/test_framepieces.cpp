// How the screen benchmarks tell a frame that reached the screen in pieces
// from one that came whole, perhaps drawn again in part after it.
#include <gtest/gtest.h>

#include <QRegion>

#include <vector>

#include "bench/common/framepieces.h"

namespace {

struct PiecesCase {
  const char* name;
  std::vector<QRegion> batches;
  bool inPieces;
};

TEST(FramePieces, APartThatCameLaterThanTheRestIsAPiece) {
  const QRegion caption(1674, 7, 59, 22);
  const QRegion view(3, 81, 1914, 996);
  const QRegion left(3, 81, 957, 996);
  const QRegion right(960, 81, 957, 996);
  const PiecesCase cases[] = {
      {"nothing came", {}, false},
      {"all with one reply", {caption + view}, false},
      {"the caption before the view", {caption, view}, true},
      {"the view before the caption", {view, caption}, true},
      {"a preview whole, then the full quality of the view", {caption + view, view}, false},
      {"the same frame twice", {view, view}, false},
      {"whole, then the full quality in two halves", {caption + view, left, right}, true},
      {"half the view, then all of it again", {left, view}, true},
  };
  for (const PiecesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bench::CameInPieces(c.batches), c.inPieces);
  }
}

}  // namespace
