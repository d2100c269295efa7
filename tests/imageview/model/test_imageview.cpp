/*
 * Tests for the image view's selection, geometry, zoom, paint and update locks, reset and
 * settings, all driven through the fixture's view. Each test sets the outer bounds (SetBounds)
 * where sizes matter and then calls Show with a picture width and height. It then checks the
 * outcome through getters, through ExpectBand for the band the view reads, and through QSignalSpy
 * counts of repaintNeeded and geometryChanged. Case loops reuse the same view, so each iteration
 * sets its bounds and picture again, or calls ResetState first, before acting. Client sizes depend
 * on the bounds, so SetBounds comes before Show.
 */
#include "view_fixture.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace iv {
namespace {

// With nothing selected, the corners read as an empty range: X1 and Y1 at the int32 maximum and X2
// and Y2 at 0, so X1 > X2. The band read is then the whole 500 x 400 picture.
TEST_F(ViewTest, NothingSelectedReadsTheWholePicture) {
  Show(500, 400);
  EXPECT_FALSE(view.Selected());
  EXPECT_EQ(view.SelX1(), 2147483647);
  EXPECT_EQ(view.SelY1(), 2147483647);
  EXPECT_EQ(view.SelX2(), 0);
  EXPECT_EQ(view.SelY2(), 0);
  ExpectBand(0, 0, 500, 400);
}

TEST_F(ViewTest, SelectOrdersClampsAndReadsBack) {
  struct Case {
    int32_t x1, y1, x2, y2;
    bool selected;
    TIVBox band;
  };
  const Case cases[] = {
      {0, 366, 499, 399, true, {0, 366, 499, 33}},   // the default band
      {499, 399, 0, 366, true, {0, 366, 499, 33}},   // corners in any order
      {-50, -10, 20, 5, true, {0, 0, 20, 5}},        // clamped at the top-left
      {10, 380, 900, 450, true, {10, 380, 490, 20}}, // clamped at the bottom-right
      {10, 500, 20, 530, true, {10, 399, 10, 1}},    // wholly below: the last line
      {600, 10, 700, 20, true, {499, 10, 1, 10}},    // wholly right: the last column
      {10, -40, 20, -5, false, {0, 0, 500, 400}},    // wholly above: nothing
      {-40, 10, -5, 20, false, {0, 0, 500, 400}},    // wholly left: nothing
  };
  for (const Case& c : cases) {
    Show(500, 400);
    // A small selection is made first so the cases that select nothing must clear an earlier
    // selection, not merely leave none.
    view.Select(1, 1, 3, 3);
    view.Select(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(view.Selected(), c.selected) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    ExpectBand(c.band.x, c.band.y, c.band.width, c.band.height);
    if (c.selected) {
      EXPECT_EQ(view.SelX1(), c.band.x);
      EXPECT_EQ(view.SelY1(), c.band.y);
      // The read-back corners are inclusive. For the bottom-right clamp, X2 is 10 + 490 - 1 = 499
      // and Y2 is 380 + 20 - 1 = 399.
      EXPECT_EQ(view.SelX2(), c.band.x + c.band.width - 1);
      EXPECT_EQ(view.SelY2(), c.band.y + c.band.height - 1);
    } else {
      EXPECT_EQ(view.SelX1(), 2147483647);
      EXPECT_EQ(view.SelX2(), 0);
    }
  }
}

TEST_F(ViewTest, SelectWithAZeroSizeInTheCallChangesNothing) {
  Show(500, 400);
  view.Select(5, 6, 50, 60);
  // The spy starts after the first Select, so only the zero-size calls are counted.
  QSignalSpy repaints(&view, &TImageView::repaintNeeded);
  // Zero width in the call's own corners (x 10 to 10) is enough to ignore the call. The earlier
  // band 5,6 of 45 x 54 stays.
  view.Select(10, 10, 10, 90);
  view.Select(10, 10, 90, 10);
  view.Select(0, -33, 0, 0);
  EXPECT_EQ(repaints.count(), 0);
  ExpectBand(5, 6, 45, 54);

  view.DeSelect();
  // The same zero-size call after DeSelect still makes no selection.
  view.Select(0, -33, 0, 0);
  EXPECT_FALSE(view.Selected());
}

TEST_F(ViewTest, SelectSetsMaskPolygonAndInteractiveRectangle) {
  Show(600, 800);
  view.Select(0, 500, 600, 533);
  const TIVMask& mask = view.SelectionMask();
  EXPECT_EQ(mask.fWidth, 600);
  EXPECT_EQ(mask.fHeight, 800);
  EXPECT_EQ(mask.fBitsperpixel, 1);
  // 600 one-bit pixels need 75 bytes, padded to a multiple of 4 bytes this gives 76. The inclusive
  // corners are 599 and 532 for the exclusive 600 and 533 of the call.
  EXPECT_EQ(mask.fRowlen, 76);
  EXPECT_EQ(mask.fX1, 0);
  EXPECT_EQ(mask.fY1, 500);
  EXPECT_EQ(mask.fX2, 599);
  EXPECT_EQ(mask.fY2, 532);
  // Line 500 is row index 299 of the block (bottom line first).
  TIVMask& m = view.SelectionMask();
  EXPECT_EQ(m.Row(500), m.Bits() + 299 * 76);
  EXPECT_EQ(m.Row(500)[0], 0xFF);
  EXPECT_EQ(m.Row(499)[0], 0);
  const TIVPolySel& poly = view.PolySel();
  // The polygon and the interactive rectangle keep the corners as called (600, 533), one past the
  // mask's inclusive corners.
  EXPECT_EQ(poly.Points, (std::vector<TIVPoint>{{0, 500}, {600, 500}, {600, 533}, {0, 533}}));
  EXPECT_EQ(poly.RX1, 0);
  EXPECT_EQ(poly.RY1, 500);
  EXPECT_EQ(poly.RX2, 600);
  EXPECT_EQ(poly.RY2, 533);
  EXPECT_TRUE(view.VisibleSelection());

  // Checked after the next Select: at 8 bits a 600-wide row is 600 bytes, already a multiple of 4.
  view.SetSelectionMaskDepth(8);
  view.Select(0, 0, 10, 10);
  EXPECT_EQ(view.SelectionMask().fBitsperpixel, 8);
  EXPECT_EQ(view.SelectionMask().fRowlen, 600);
}

TEST_F(ViewTest, SelectKeepsZoomAndOffsets) {
  view.SetBounds(300, 200);
  Show(1000, 1000);
  view.SetViewY(321);
  view.SetViewX(45);
  // Bounds 300 x 200 against a 1000 x 1000 picture leave room to scroll. Selecting near the bottom
  // must not move the offsets or the zoom.
  view.Select(0, 900, 999, 999);
  EXPECT_EQ(view.ViewY(), 321);
  EXPECT_EQ(view.ViewX(), 45);
  EXPECT_EQ(view.ZoomX(), 100.0);
}

TEST_F(ViewTest, DeSelectEmptiesEverything) {
  Show(50, 40);
  view.Select(1, 2, 30, 20);
  view.DeSelect();
  EXPECT_FALSE(view.Selected());
  // The mask is emptied and the polygon's storage is released (capacity 0), while RX2 keeps the 30
  // of the earlier call.
  EXPECT_TRUE(view.SelectionMask().IsEmpty());
  EXPECT_FALSE(view.SelectionMask().IsPixelSelected(5, 5));
  EXPECT_TRUE(view.PolySel().Points.empty());
  EXPECT_EQ(view.PolySel().Points.capacity(), 0u);
  EXPECT_EQ(view.PolySel().RX2, 30);  // the interactive rectangle stays
}

TEST_F(ViewTest, MoveSelectionMovesPolygonAndMaskInsideThePicture) {
  Show(600, 100);
  view.Select(500, 10, 600, 20);
  view.MoveSelection(-200, 5);
  EXPECT_EQ(view.SelX1(), 300);
  EXPECT_EQ(view.SelX2(), 399);
  EXPECT_EQ(view.SelY1(), 15);
  EXPECT_EQ(view.PolySel().Points[0], (TIVPoint{300, 15}));
  EXPECT_EQ(view.PolySel().RX2, 400);
  EXPECT_TRUE(view.SelectionMask().IsPixelSelected(300, 15));
  EXPECT_FALSE(view.SelectionMask().IsPixelSelected(500, 10));

  view.MoveSelection(1000, 1000);  // held inside
  EXPECT_EQ(view.SelX2(), 599);
  EXPECT_EQ(view.SelY2(), 99);
  EXPECT_EQ(view.PolySel().RX2, 600);
  EXPECT_EQ(view.PolySel().RY2, 100);
}

TEST_F(ViewTest, MoveSelectionIntoANarrowerPicture) {
  // A stored 600-wide selection of columns 500..599 meets a picture 400 wide.
  Show(600, 50);
  view.Select(500, 0, 600, 10);
  // The picture is reallocated to 400 wide without Update, so the mask still has its 600-wide
  // corners.
  ASSERT_TRUE(view.IVBitmap()->Allocate(400, 50, TIVPixelFormat::iv24RGB));
  // t is the leftmost column that fits the 100-wide selection: 400 - (599 - 500 + 1) = 300. The
  // move is then 300 - 500 = -200.
  const int32_t t = 400 - (view.SelectionMask().fX2 - view.SelectionMask().fX1 + 1);
  view.MoveSelection(t - view.SelectionMask().fX1, 0);
  EXPECT_EQ(view.SelectionMask().fX1, 300);
  EXPECT_EQ(view.SelectionMask().fX2, 399);
  EXPECT_EQ(view.PolySel().RX1, 300);
  EXPECT_EQ(view.PolySel().RX2, 400);

  // A selection wider than the picture goes as far left as it can.
  Show(600, 50);
  view.Select(100, 0, 600, 10);
  ASSERT_TRUE(view.IVBitmap()->Allocate(400, 50, TIVPixelFormat::iv24RGB));
  // The selection spans columns 100..599, 500 wide. A move of 400 - 500 - 100 = -200 aims at
  // column -100, and the move stops at column 0.
  view.MoveSelection(400 - 500 - 100, 0);
  EXPECT_EQ(view.SelectionMask().fX1, 0);
  EXPECT_EQ(view.PolySel().RX1, 0);
}

TEST_F(ViewTest, UpdateSizesTheMaskToANewPicture) {
  Show(100, 100);
  view.Select(10, 10, 90, 90);
  ASSERT_TRUE(view.IVBitmap()->Allocate(50, 40, TIVPixelFormat::iv24RGB));
  // Update fits the mask to the new 50 x 40 picture and clips the band from 10,10 to 40 x 30 (50 -
  // 10, 40 - 10).
  view.Update();
  EXPECT_EQ(view.SelectionMask().fWidth, 50);
  EXPECT_EQ(view.SelectionMask().fHeight, 40);
  ExpectBand(10, 10, 40, 30);

  ASSERT_TRUE(view.IVBitmap()->Allocate(5, 5, TIVPixelFormat::iv24RGB));
  // A 5 x 5 picture lies wholly above and left of line and column 10, so nothing stays selected.
  view.Update();
  EXPECT_FALSE(view.Selected());
}

// ---- Geometry -------------------------------------------------------------------

TEST_F(ViewTest, ScrollBarsAndClientSize) {
  struct Case {
    int32_t pictureW, pictureH;
    TScrollStyle style;
    bool always;
    int32_t clientW, clientH;
  };
  // The bounds are 734 x 314 and a bar takes 17 (734 - 717, 314 - 297). A 700-wide picture fits
  // beside the vertical bar; a 720-wide one does not, so the horizontal bar comes too. The style
  // limits which bars may show, and "always" shows both even for 10 x 10.
  const Case cases[] = {
      {100, 100, TScrollStyle::ssBoth, false, 734, 314},
      {1000, 1000, TScrollStyle::ssBoth, false, 717, 297},
      {700, 1000, TScrollStyle::ssBoth, false, 717, 314},
      {720, 1000, TScrollStyle::ssBoth, false, 717, 297},  // the vertical bar leaves too little width
      {720, 200, TScrollStyle::ssBoth, false, 734, 314},
      {1000, 1000, TScrollStyle::ssVertical, false, 717, 314},
      {1000, 1000, TScrollStyle::ssNone, false, 734, 314},
      {10, 10, TScrollStyle::ssBoth, true, 717, 297},
  };
  for (const Case& c : cases) {
    // The bounds and bar settings are set before Show in each iteration, because the client size
    // depends on them and the view is reused.
    view.SetBounds(734, 314);
    view.SetScrollBars(c.style);
    view.SetScrollBarsAlwaysVisible(c.always);
    Show(c.pictureW, c.pictureH);
    EXPECT_EQ(view.ClientWidth(), c.clientW) << c.pictureW << " x " << c.pictureH;
    EXPECT_EQ(view.ClientHeight(), c.clientH) << c.pictureW << " x " << c.pictureH;
  }
}

TEST_F(ViewTest, ViewOffsetsAreClampedToTheScrollRange) {
  view.SetBounds(734, 314);
  Show(1000, 1000);
  // The largest offsets are the picture less the client area when both bars show: 1000 - 717 = 283
  // and 1000 - 297 = 703.
  ASSERT_EQ(view.MaxViewX(), 1000 - 717);
  ASSERT_EQ(view.MaxViewY(), 1000 - 297);
  struct Case {
    int32_t in, outX, outY;
  };
  // Each input goes to both offsets. -5 becomes 0, 500 stays for Y but stops at 283 for X, and the
  // int32 maximum stops at 283 and 703.
  const Case cases[] = {{-5, 0, 0}, {100, 100, 100}, {500, 283, 500}, {2147483647, 283, 703}};
  for (const Case& c : cases) {
    view.SetViewX(c.in);
    view.SetViewY(c.in);
    EXPECT_EQ(view.ViewX(), c.outX) << c.in;
    EXPECT_EQ(view.ViewY(), c.outY) << c.in;
  }
  // At 30 % the picture is 300 x 300 and fits the client area. Both offsets fall to 0 and stay
  // there.
  view.SetZoom(30);  // 300 x 300 fits
  EXPECT_EQ(view.ViewX(), 0);
  EXPECT_EQ(view.ViewY(), 0);
  view.SetViewY(10);
  EXPECT_EQ(view.ViewY(), 0);
}

TEST_F(ViewTest, WritingTheCurrentOffsetDoesNothing) {
  view.SetBounds(300, 300);
  Show(1000, 1000);
  view.SetViewY(50);
  QSignalSpy repaints(&view, &TImageView::repaintNeeded);
  QSignalSpy geometry(&view, &TImageView::geometryChanged);
  // Writing the current value sends neither signal. A new value sends exactly one of each.
  view.SetViewY(50);
  EXPECT_EQ(repaints.count(), 0);
  EXPECT_EQ(geometry.count(), 0);
  view.SetViewY(60);
  EXPECT_EQ(repaints.count(), 1);
  EXPECT_EQ(geometry.count(), 1);
}

TEST_F(ViewTest, VisibleBitmapRectAndCoordinates) {
  view.SetBounds(734, 314);
  Show(1000, 1000);
  view.SetViewX(100);
  view.SetViewY(50);
  EXPECT_EQ(view.VisibleBitmapRect(), (TIVRect{100, 50, 816, 346}));
  EXPECT_DOUBLE_EQ(view.ClientToBitmapX(0), 100.0);
  EXPECT_DOUBLE_EQ(view.BitmapToClientY(60), 10.0);

  view.SetZoom(200);
  const TIVRect r = view.VisibleBitmapRect();
  EXPECT_EQ(r.x2 - r.x1 + 1, 359);  // 717 display pixels at 2 per picture pixel
}

TEST_F(ViewTest, SmallPictureIsPlacedByTheAlignments) {
  view.SetBounds(300, 200);
  Show(100, 50);
  // The centred 100 x 50 picture sits at (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75.
  EXPECT_EQ(view.PictureOffsetX(), 100);
  EXPECT_EQ(view.PictureOffsetY(), 75);
  view.SetImageHorizAlignment(TIVHAlign::ivhRight);
  view.SetImageVertAlignment(TIVVAlign::ivvTop);
  // Right and top alignment put it at 300 - 100 = 200 and 0. Client column 200 is then picture
  // column 0, and the whole picture is visible.
  EXPECT_EQ(view.PictureOffsetX(), 200);
  EXPECT_EQ(view.PictureOffsetY(), 0);
  EXPECT_DOUBLE_EQ(view.ClientToBitmapX(200), 0.0);
  EXPECT_EQ(view.VisibleBitmapRect(), (TIVRect{0, 0, 99, 49}));
}

// ---- Zoom ---------------------------------------------------------------------

TEST_F(ViewTest, ZoomSetterIgnoresValuesThatAreNotAZoom) {
  view.SetBounds(300, 300);
  Show(100, 100);
  view.SetZoom(150);
  QSignalSpy repaints(&view, &TImageView::repaintNeeded);
  // Zero, negative, NaN and infinity are ignored by all three setters. The final 150 equals the
  // current zoom, so no repaint comes from any call.
  for (double z : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity(), 150.0}) {
    view.SetZoom(z);
    view.SetZoomX(z);
    view.SetZoomY(z);
  }
  EXPECT_EQ(view.ZoomX(), 150.0);
  EXPECT_EQ(view.ZoomY(), 150.0);
  EXPECT_EQ(repaints.count(), 0);
  // SetZoomY changes only the vertical zoom.
  view.SetZoomY(75);
  EXPECT_EQ(view.ZoomX(), 150.0);
  EXPECT_EQ(view.ZoomY(), 75.0);
}

TEST_F(ViewTest, ZoomKeepsThePointUnderTheClientCentre) {
  view.SetBounds(500, 400);
  Show(2000, 2000);
  view.SetViewX(800);
  view.SetViewY(700);
  const double cx = view.ClientToBitmapX(view.ClientWidth() / 2.0);
  const double cy = view.ClientToBitmapY(view.ClientHeight() / 2.0);
  for (double z : {250.0, 37.0, 100.0}) {
    view.SetZoom(z);
    // The tolerance 100 / z is one display pixel in picture units, e.g. 0.4 picture pixels at 250
    // %.
    EXPECT_NEAR(view.ClientToBitmapX(view.ClientWidth() / 2.0), cx, 100.0 / z) << z;
    EXPECT_NEAR(view.ClientToBitmapY(view.ClientHeight() / 2.0), cy, 100.0 / z) << z;
  }
  // Near the end of the range the offsets stop at their limit.
  view.SetViewX(view.MaxViewX());
  // At 50 % the 2000 x 2000 picture is still larger than the client area. An offset already at its
  // largest stays at the new largest rather than keeping the centre.
  view.SetZoom(50);
  EXPECT_EQ(view.ViewX(), view.MaxViewX());
}

// The placement a zoom is said to leave is the one it leaves: the offsets,
// the client area (scroll bars coming or going) and the picture's corner,
// at the picture's edges and where the zoomed picture no longer fills the
// client area. The renderer draws the next zoom-out's frame ahead from it.
TEST_F(ViewTest, ZoomPlacementIsWhereTheZoomPutsThePicture) {
  struct Case {
    const char* name;
    int32_t width, height;  // the picture
    // The picture is shown at 100 %; -1 stands for MaxViewX or MaxViewY at that zoom.
    int32_t viewX, viewY;   // at 100 %; -1: the largest offset
    bool in;
  };
  const Case cases[] = {
      {"in the middle", 3000, 2000, 900, 700, false},
      {"at the top left", 3000, 2000, 0, 0, false},
      {"at the bottom right", 3000, 2000, -1, -1, false},
      {"scroll bars go", 600, 500, 60, 77, false},
      {"one scroll bar goes", 1200, 440, 300, 41, false},
      {"zoom-in in the middle", 3000, 2000, 900, 700, true},
      {"zoom-in, scroll bars come", 480, 380, 0, 0, true},
  };
  for (const Case& c : cases) {
    // ResetState brings the zoom back to 100 % and the offsets to 0, so no case starts from the
    // zoom the previous one left.
    view.ResetState();
    view.SetBounds(500, 400);
    Show(c.width, c.height);
    view.SetViewX(c.viewX < 0 ? view.MaxViewX() : c.viewX);
    view.SetViewY(c.viewY < 0 ? view.MaxViewY() : c.viewY);
    // ZoomOutStep is read at 100 % before anything changes, giving the zoom ZoomOut would reach.
    // Zoom-in cases use 125 %.
    const double zoom = c.in ? 125.0 : view.ZoomOutStep();
    // The prediction is taken before SetZoom and compared as a whole with the placement SetZoom
    // leaves.
    const TImageView::Placement said = view.ZoomPlacement(zoom, zoom);
    view.SetZoom(zoom);
    const TImageView::Placement now = view.CurrentPlacement();
    EXPECT_EQ(said, now) << c.name << ": view " << said.viewX << "," << said.viewY << " against "
                         << now.viewX << "," << now.viewY << ", client " << said.clientWidth
                         << "x" << said.clientHeight << " against " << now.clientWidth << "x"
                         << now.clientHeight;
  }
}

TEST_F(ViewTest, ZoomGrid) {
  view.SetBounds(0, 0);  // no whole-picture stop
  Show(10, 10);
  struct Case {
    double from;
    bool in;
    double to;
  };
  // Each case is a start zoom, a direction and the expected zoom. Off-grid starts step to a
  // neighbouring listed value (63.7 goes in to 75 and out to 50). 1 is the floor: zooming out from
  // 1 stays at 1.
  const Case cases[] = {
      {25, true, 50},    {275, true, 300},  {300, true, 400},  {1000, true, 1100},
      {24, true, 30},    {63.7, true, 75},  {1, true, 5},      {4, true, 10},
      {400, false, 300}, {300, false, 275}, {63.7, false, 50}, {5, false, 1},
      {1, false, 1},     {5.9, false, 1},   {6, false, 5},     {26, false, 25},
  };
  for (const Case& c : cases) {
    view.SetZoom(c.from);
    // Read before ZoomOut, so it must predict where ZoomOut lands.
    const double outStep = view.ZoomOutStep();
    c.in ? view.ZoomIn() : view.ZoomOut();
    if (!c.in) EXPECT_DOUBLE_EQ(outStep, c.to) << c.from;
    EXPECT_DOUBLE_EQ(view.ZoomX(), c.to) << c.from << (c.in ? " in" : " out");
    EXPECT_DOUBLE_EQ(view.ZoomY(), c.to);
  }
}

TEST_F(ViewTest, ZoomStopsOnceAtTheWholePicture) {
  view.SetBounds(734, 314);
  Show(1000, 1000);
  // The whole-picture zoom uses the outer height 314, not the client's 297: 314 / 1000 x 100 =
  // 31.4.
  EXPECT_DOUBLE_EQ(view.WholePictureZoom(), 31.4);
  view.SetZoom(25);
  view.ZoomIn();
  // Zooming in from 25 stops once at 31.4 before the grid's 50, and zooming out stops there once
  // before 25.
  EXPECT_DOUBLE_EQ(view.ZoomX(), 31.4);
  view.ZoomIn();
  EXPECT_DOUBLE_EQ(view.ZoomX(), 50);
  view.ZoomOut();
  EXPECT_DOUBLE_EQ(view.ZoomX(), 31.4);
  view.ZoomOut();
  EXPECT_DOUBLE_EQ(view.ZoomX(), 25);
}

TEST_F(ViewTest, FitUsesTheOuterSize) {
  view.SetBounds(734, 314);
  Show(1000, 1000);
  view.Fit();
  // Fitting to the outer 314 gives a 314 x 314 picture, which fits 734 x 314 with no bars.
  EXPECT_DOUBLE_EQ(view.ZoomX(), 31.4);
  EXPECT_FALSE(view.HorzScrollBarVisible());
  EXPECT_FALSE(view.VertScrollBarVisible());

  Show(10, 10);
  view.Fit();
  // A 10 x 10 picture is enlarged to 314 / 10 x 100 = 3140 %.
  EXPECT_DOUBLE_EQ(view.ZoomX(), 3140);
  EXPECT_GT(view.ZoomX(), 100);
}

TEST_F(ViewTest, FitToWidthAndHeightMatchTheClientArea) {
  view.SetBounds(734, 314);
  Show(1000, 3000);
  view.FitToWidth();
  EXPECT_TRUE(view.VertScrollBarVisible());
  EXPECT_EQ(view.ZoomedWidth(), view.ClientWidth());
  // At 71.7 % the 3000-line picture is 2151 lines tall and needs the vertical bar. The width is
  // fitted to the 717 left beside it: 717 / 1000 x 100.
  EXPECT_DOUBLE_EQ(view.ZoomX(), 71.7);

  Show(3000, 200);
  view.FitToHeight();
  EXPECT_TRUE(view.HorzScrollBarVisible());
  EXPECT_EQ(view.ZoomedHeight(), view.ClientHeight());
  // The 3000-wide picture needs the horizontal bar, leaving 297 lines: 297 / 200 x 100 = 148.5 %.
  EXPECT_DOUBLE_EQ(view.ZoomY(), 297 * 100.0 / 200);
}

TEST_F(ViewTest, FitToHeightRepaintsOnce) {
  view.SetBounds(734, 314);
  Show(3000, 200);
  QSignalSpy repaints(&view, &TImageView::repaintNeeded);
  view.FitToHeight();
  EXPECT_EQ(repaints.count(), 1);
}

// ---- Locks ----------------------------------------------------------------------

TEST_F(ViewTest, PaintLockCountsAndRepaintsOnceAtZero) {
  view.SetBounds(300, 300);
  Show(1000, 1000);
  QSignalSpy repaints(&view, &TImageView::repaintNeeded);
  // Two locks need two unlocks.
  view.LockPaint();
  view.LockPaint();
  EXPECT_EQ(view.PaintLockCount(), 2);
  view.Select(0, 10, 100, 43);
  view.SetViewY(200);
  view.SetZoom(200);
  view.SetSelectionOptions(ivsoMarkOuter);
  // The changes take effect while locked; only the repaint waits for the count to reach 0.
  EXPECT_EQ(view.ViewY() > 0, true);  // changes still take effect
  view.UnLockPaint();
  EXPECT_EQ(repaints.count(), 0);
  view.UnLockPaint();
  EXPECT_EQ(view.PaintLockCount(), 0);
  EXPECT_EQ(repaints.count(), 1);
  // An unlock at 0 keeps the count at 0 and sends no repaint.
  view.UnLockPaint();  // never below 0, and no update
  EXPECT_EQ(view.PaintLockCount(), 0);
  EXPECT_EQ(repaints.count(), 1);
}

TEST_F(ViewTest, UpdateLockHoldsBackUpdates) {
  Show(100, 100);
  view.Select(10, 10, 90, 90);
  QSignalSpy repaints(&view, &TImageView::repaintNeeded);
  view.LockUpdate();
  ASSERT_TRUE(view.IVBitmap()->Allocate(50, 50, TIVPixelFormat::iv24RGB));
  // With the update lock held, Update neither resizes the mask nor repaints.
  view.Update();
  EXPECT_EQ(view.SelectionMask().fWidth, 100);  // not taken in yet
  EXPECT_EQ(repaints.count(), 0);
  // The last unlock carries out the held-back update: the mask takes the 50-wide picture and one
  // repaint follows.
  view.UnLockUpdate();
  EXPECT_EQ(view.UpdateLockCount(), 0);
  EXPECT_EQ(view.SelectionMask().fWidth, 50);
  EXPECT_EQ(repaints.count(), 1);
  view.UnLockUpdate();
  EXPECT_EQ(view.UpdateLockCount(), 0);
}

// ---- Reset and settings -----------------------------------------------------------

TEST_F(ViewTest, ResetStateLeavesAnEmptyCentredPicture) {
  view.SetBounds(400, 300);
  view.SetBackground(qRgb(10, 20, 30));
  Show(1000, 800);
  view.Select(0, 0, 50, 50);
  view.SetZoom(250);
  view.SetViewX(100);
  view.SetImageHorizAlignment(TIVHAlign::ivhLeft);
  view.SetImageVertAlignment(TIVVAlign::ivvBottom);
  view.SetSelectionOptions(0x0C66);
  view.SetMouseInteract(miScroll);
  view.SetZoomFilter(TResampleFilter::rfBicubic);
  view.CurrentLayer().Name = "chart";
  view.CurrentLayer().Locked = false;
  view.LayersAdd();
  view.LayersAdd();

  // ResetState drops the added layers and leaves a 1 x 1 picture in the background colour 10, 20,
  // 30. Zoom, offsets, alignments and the selection go back to their starting values. The layer's
  // name, the selection options, the mouse interaction and the zoom filter are kept.
  view.ResetState();
  EXPECT_EQ(view.LayersCount(), 1);
  EXPECT_EQ(view.LayersCurrent(), 0);
  const TIVBitmap* b = view.IVBitmap();
  EXPECT_EQ(b->Width(), 1);
  EXPECT_EQ(b->Height(), 1);
  EXPECT_EQ(b->PixelFormat(), TIVPixelFormat::iv24RGB);
  EXPECT_EQ(b->ToQImage().pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_TRUE(view.IsEmpty());
  EXPECT_FALSE(view.Selected());
  ExpectBand(0, 0, 1, 1);
  EXPECT_EQ(view.ZoomX(), 100.0);
  EXPECT_EQ(view.ZoomY(), 100.0);
  EXPECT_EQ(view.ViewX(), 0);
  EXPECT_EQ(view.ViewY(), 0);
  EXPECT_EQ(view.ImageHorizAlignment(), TIVHAlign::ivhCenter);
  EXPECT_EQ(view.ImageVertAlignment(), TIVVAlign::ivvCenter);
  const TIVLayer& layer = view.GetLayer(0);
  EXPECT_FALSE(layer.VisibleBox);
  // Locked returns to true although it was cleared before the reset.
  EXPECT_TRUE(layer.Locked);
  EXPECT_EQ(layer.Name, "chart");
  EXPECT_EQ(view.SelectionOptions(), 0x0C66);
  EXPECT_EQ(view.MouseInteract(), miScroll);
  EXPECT_EQ(view.ZoomFilter(), TResampleFilter::rfBicubic);
}

TEST_F(ViewTest, MouseInteractKeepsOneSelectingMember) {
  struct Case {
    TIVMouseInteractItems before, written, after;
  };
  // The selecting members miSelect, miSelectLasso, miSelectCircle and miSelectPolygon are kept to
  // one, with miZoom and miSelectZoom also exclusive of each other. Where the write adds one to
  // the set before, that one wins; otherwise the highest ordinal wins. Other members, such as
  // miScroll, pass through. Writing every bit of the low 16 keeps one of each exclusive group.
  const Case cases[] = {
      {miSelect, miSelect | miScroll, miSelect | miScroll},
      {miSelect, miSelect | miSelectLasso, miSelectLasso},          // the new one wins
      {miSelectLasso, miSelect | miSelectLasso, miSelect},
      {0, miSelect | miSelectCircle | miSelectPolygon, miSelectCircle},  // highest ordinal
      {miZoom, miZoom | miSelectZoom, miSelectZoom},
      {miSelectZoom, miZoom | miSelectZoom, miZoom},
      {miSelect, miSelect | miZoom, miSelect | miZoom},
      {0, 0xFFFF, miZoom | miScroll | miSelectLasso | miMoveLayers | miResizeLayers |
                      miRotateLayers | miMovingScroll},
  };
  for (const Case& c : cases) {
    // The set before is written and checked first, so each case starts from a known set.
    view.SetMouseInteract(c.before);
    ASSERT_EQ(view.MouseInteract(), c.before);
    view.SetMouseInteract(c.written);
    EXPECT_EQ(view.MouseInteract(), c.after) << std::hex << c.before << " + " << c.written;
    // A set that obeys the rule is taken as it is.
    view.SetMouseInteract(c.after);
    EXPECT_EQ(view.MouseInteract(), c.after);
  }
}

TEST_F(ViewTest, LegacyBitmapMovesThePictures) {
  EXPECT_TRUE(view.LegacyBitmap());
  EXPECT_EQ(view.IVBitmap()->Location(), TIVLocation::ivTBitmap);
  view.LayersAdd();
  // Turning the flag off moves every layer's bitmap into memory.
  view.SetLegacyBitmap(false);
  for (int i = 0; i < view.LayersCount(); ++i)
    EXPECT_EQ(view.GetLayer(i).Bitmap->Location(), TIVLocation::ivMemory);
  // 48-bit RGB is allocated while in memory; moving back to the platform-held location turns it
  // into 24-bit RGB.
  ASSERT_TRUE(view.IVBitmap()->Allocate(2, 2, TIVPixelFormat::iv48RGB));
  view.SetLegacyBitmap(true);
  EXPECT_EQ(view.IVBitmap()->Location(), TIVLocation::ivTBitmap);
  EXPECT_EQ(view.IVBitmap()->PixelFormat(), TIVPixelFormat::iv24RGB);
  view.ResetState();
  EXPECT_EQ(view.IVBitmap()->Location(), TIVLocation::ivTBitmap);
}

}  // namespace
}  // namespace iv
