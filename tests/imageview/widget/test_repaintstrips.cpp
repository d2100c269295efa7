#include "imageview/widget/repaintstrips.h"

#include <gtest/gtest.h>

#include <climits>

namespace iv {
namespace {

const QSize k4K(3840, 2000);
const QRect kWhole4K(QPoint(0, 0), k4K);
// A change large enough for strips, and a band's repaint below it.
const QRegion kLarge(0, 0, 3840, 1500);
const QRegion kBand(0, 1700, 3840, 40);

// The strips lie one below the other, share no pixel and make up `region`.
void ExpectStripsOf(const std::vector<QRegion>& strips, const QRegion& region) {
  ASSERT_GT(strips.size(), 1u);
  QRegion joined;
  int below = INT_MIN;
  for (const QRegion& strip : strips) {
    EXPECT_TRUE((joined & strip).isEmpty());
    EXPECT_GE(strip.boundingRect().top(), below);
    below = strip.boundingRect().bottom() + 1;
    joined += strip;
  }
  EXPECT_EQ(joined, region);
}

TEST(RepaintStrips, SmallChangesAreLeftToTheWindow) {
  RepaintStrips strips;
  const SceneChange step{QPoint(0, -33), QRegion(0, 900, 3840, 80)};
  const SceneChange taken = strips.Take(step, k4K, 1.0, true);
  EXPECT_EQ(taken.scroll, step.scroll);
  EXPECT_EQ(taken.region, step.region);
  EXPECT_FALSE(strips.Pending());
}

TEST(RepaintStrips, ALargeChangeIsPaintedInStripsTopToBottom) {
  RepaintStrips strips;
  // The whole view but for a corner: the strips keep to the region.
  const QRegion region = QRegion(kWhole4K) - QRect(0, 0, 100, 700);
  const SceneChange taken = strips.Take({QPoint(), region}, k4K, 1.0, true);
  EXPECT_TRUE(taken.region.isEmpty());
  EXPECT_TRUE(taken.scroll.isNull());
  ASSERT_TRUE(strips.Pending());
  ExpectStripsOf(strips.TakeStrips(), region);
  EXPECT_FALSE(strips.Pending());
  EXPECT_TRUE(strips.TakeStrips().empty());
}

TEST(RepaintStrips, SizeIsCountedInDevicePixels) {
  const SceneChange whole{QPoint(), QRect(0, 0, 1920, 1000)};
  RepaintStrips single;
  EXPECT_EQ(single.Take(whole, QSize(1920, 1000), 1.0, true).region, whole.region);
  RepaintStrips doubled;
  EXPECT_TRUE(doubled.Take(whole, QSize(1920, 1000), 2.0, true).region.isEmpty());
  EXPECT_TRUE(doubled.Pending());
}

TEST(RepaintStrips, AScrollThatUncoversMostOfTheViewIsDrawnWhole) {
  RepaintStrips strips;
  const SceneChange jump{QPoint(0, -1500), QRegion(0, 500, 3840, 1500)};
  EXPECT_TRUE(strips.Take(jump, k4K, 1.0, true).region.isEmpty());
  ExpectStripsOf(strips.TakeStrips(), kWhole4K);
}

// While strips wait, the screen does not show what they will: a scroll of
// its pixels is drawn whole instead, and other changes join the strips.
TEST(RepaintStrips, ChangesWhileStripsWaitJoinThem) {
  RepaintStrips strips;
  strips.Take({QPoint(), kLarge}, k4K, 1.0, true);
  EXPECT_TRUE(strips.Take({QPoint(), kBand}, k4K, 1.0, true).region.isEmpty());
  ExpectStripsOf(strips.TakeStrips(), kLarge + kBand);

  strips.Take({QPoint(), kLarge}, k4K, 1.0, true);
  const SceneChange taken = strips.Take({QPoint(0, 20), QRegion(0, 0, 3840, 20)}, k4K, 1.0, true);
  EXPECT_TRUE(taken.scroll.isNull());
  EXPECT_TRUE(taken.region.isEmpty());
  ExpectStripsOf(strips.TakeStrips(), kWhole4K);
}

TEST(RepaintStrips, WithoutStripingWhatWasKeptIsReturnedWithTheChange) {
  RepaintStrips strips;
  strips.Take({QPoint(), kLarge}, k4K, 1.0, true);
  const SceneChange taken = strips.Take({QPoint(), kBand}, k4K, 1.0, false);
  EXPECT_TRUE(taken.scroll.isNull());
  EXPECT_EQ(taken.region, kLarge + kBand);
  EXPECT_FALSE(strips.Pending());
  const SceneChange hidden{QPoint(), kWhole4K};
  EXPECT_EQ(strips.Take(hidden, k4K, 1.0, false).region, hidden.region);
  EXPECT_FALSE(strips.Pending());
}

}  // namespace
}  // namespace iv
