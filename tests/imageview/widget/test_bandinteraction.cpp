/*
 * Tests the band selection helpers. HitTestBand maps a pointer position to a grip of a band
 * rectangle, honouring whether edges may be resized and the band moved, and GripRects gives the
 * grip squares around the band. BandDrag, built from a grip, the starting band, the press point
 * and the picture size, returns the band for a later pointer position, kept inside the picture.
 * ViewMapping converts between picture and client coordinates, and AutoScrollDelta gives the
 * scroll for a pointer outside the client area.
 */
#include "imageview/widget/bandinteraction.h"

#include <gtest/gtest.h>

namespace iv {
namespace {

struct HitCase {
  QPoint pos;
  bool sizeable;
  bool moveable;
  BandGrip expected;
};

TEST(BandInteraction, HitTestFindsTheGripUnderThePointer) {
  const QRect band(100, 50, 200, 40);  // columns 100..299, rows 50..89
  // The left grip zone reaches six columns outside the band, from 94 on; where two edge zones meet
  // a corner grip wins, as at (97, 47) outside and at (299, 89) on the last column and row.
  const HitCase cases[] = {
      {{200, 70}, true, true, BandGrip::Move},
      {{100, 70}, true, true, BandGrip::Left},       // first column, inside
      {{94, 70}, true, true, BandGrip::Left},        // outside, within a grip's size
      {{93, 70}, true, true, BandGrip::None},        // beyond the grips
      {{300, 70}, true, true, BandGrip::Right},
      {{200, 47}, true, true, BandGrip::Top},
      {{200, 89}, true, true, BandGrip::Bottom},
      {{200, 95}, true, true, BandGrip::Bottom},
      {{97, 47}, true, true, BandGrip::TopLeft},
      {{302, 47}, true, true, BandGrip::TopRight},
      {{97, 92}, true, true, BandGrip::BottomLeft},
      {{299, 89}, true, true, BandGrip::BottomRight},
      {{10, 10}, true, true, BandGrip::None},
      {{100, 70}, false, true, BandGrip::Move},      // edges cannot be dragged
      {{94, 70}, false, true, BandGrip::None},
      {{200, 70}, true, false, BandGrip::None},      // the band cannot be moved
      {{200, 50}, true, false, BandGrip::Top},
  };
  for (const HitCase& c : cases)
    EXPECT_EQ(HitTestBand(band, c.pos, c.sizeable, c.moveable), c.expected)
        << c.pos.x() << "," << c.pos.y();
}

TEST(BandInteraction, ThinBandStillMovesFromItsMiddle) {
  const QRect band(0, 10, 100, 6);  // rows 10..15
  // In a band six rows high the edge grips take the outer rows while rows 12 and 13 still give
  // Move.
  EXPECT_EQ(HitTestBand(band, {50, 10}, true, true), BandGrip::Top);
  EXPECT_EQ(HitTestBand(band, {50, 12}, true, true), BandGrip::Move);
  EXPECT_EQ(HitTestBand(band, {50, 13}, true, true), BandGrip::Move);
  EXPECT_EQ(HitTestBand(band, {50, 15}, true, true), BandGrip::Bottom);
}

TEST(BandInteraction, GripsLieOutsideTheBand) {
  const QRect band(20, 30, 50, 10);
  // Each grip lies wholly outside the band, and its centre must still hit some grip.
  for (const QRect& grip : GripRects(band)) {
    EXPECT_FALSE(grip.intersects(band));
    EXPECT_NE(HitTestBand(band, grip.center(), true, true), BandGrip::None);
  }
}

struct DragCase {
  BandGrip grip;
  QPointF travel;  // picture pixels
  BandRect expected;
};

TEST(BandInteraction, DragMovesOrResizesInsideThePicture) {
  const BandRect start{10, 20, 110, 53};
  const QSize picture(400, 300);
  const QPointF pressed(50.25, 40.5);
  // Results land on whole pixels: TopLeft by (3.6, 2.4) moves the corner from (10, 20) to (14,
  // 22), and BottomRight by (-0.4, 0.6) keeps the right at 110 while the bottom goes from 53 to
  // 54. A dragged edge stops one pixel from the opposite edge, and Move keeps the 100 x 33 size
  // while it pushes the band back against the picture's edges.
  const DragCase cases[] = {
      {BandGrip::Bottom, {0, 8}, {10, 20, 110, 61}},
      {BandGrip::Bottom, {0, -100}, {10, 20, 110, 21}},   // at least one row
      {BandGrip::Bottom, {0, 1000}, {10, 20, 110, 300}},  // not past the picture
      {BandGrip::Top, {0, -30}, {10, 0, 110, 53}},
      {BandGrip::Left, {-50, 0}, {0, 20, 110, 53}},
      {BandGrip::Right, {-120, 0}, {10, 20, 11, 53}},
      {BandGrip::TopLeft, {3.6, 2.4}, {14, 22, 110, 53}},
      {BandGrip::BottomRight, {-0.4, 0.6}, {10, 20, 110, 54}},
      {BandGrip::Move, {5, -3}, {15, 17, 115, 50}},
      {BandGrip::Move, {500, -500}, {300, 0, 400, 33}},   // kept whole, inside
  };
  for (const DragCase& c : cases) {
    // A new drag from the same start and press point for each case, so no case depends on another.
    const BandDrag drag(c.grip, start, pressed, picture);
    EXPECT_EQ(drag.At(pressed + c.travel), c.expected)
        << int(c.grip) << " by " << c.travel.x() << "," << c.travel.y();
  }
}

TEST(BandInteraction, NewBandSpansPressAndPointer) {
  const BandDrag drag(BandGrip::NewBand, {}, QPointF(50.5, 60.2), QSize(400, 300));
  // The band covers the pixels under both points with an exclusive right and bottom: columns 20 to
  // 50 give 20 and 51, and rows 60 to 80 give 60 and 81; the second call clamps to 0 and to the
  // height of 300.
  EXPECT_EQ(drag.At({20.1, 80.9}), (BandRect{20, 60, 51, 81}));
  EXPECT_EQ(drag.At({-5, 999}), (BandRect{0, 60, 51, 300}));
}

TEST(BandInteraction, BandOnScreenFollowsZoomAndOffset) {
  ViewMapping mapping;
  mapping.scaleX = mapping.scaleY = 2.0;
  mapping.originX = -30;
  mapping.originY = 7;
  mapping.picture = QSize(400, 300);
  // Left and top are 10 * 2 - 30 = -10 and 20 * 2 + 7 = 47; the exclusive picture right and bottom
  // of 110 and 53 map to 190 and 113, so the inclusive client corner is (189, 112).
  EXPECT_EQ(mapping.ClientRect({10, 20, 110, 53}), QRect(QPoint(-10, 47), QPoint(189, 112)));
  EXPECT_EQ(mapping.ToPicture(QPointF(-10, 47)), QPointF(10, 20));
}

TEST(BandInteraction, AutoScrollFollowsTheOvershoot) {
  const QSize client(300, 200);
  // The delta is how far the pointer lies past the client area, counted from the last column 299
  // and row 199: 209 gives 10, 305 gives 6, and -12 and -1 pass through as they are.
  EXPECT_EQ(AutoScrollDelta({150, 100}, client), QPoint(0, 0));
  EXPECT_EQ(AutoScrollDelta({-12, 100}, client), QPoint(-12, 0));
  EXPECT_EQ(AutoScrollDelta({150, 209}, client), QPoint(0, 10));
  EXPECT_EQ(AutoScrollDelta({305, -1}, client), QPoint(6, -1));
}

}  // namespace
}  // namespace iv
