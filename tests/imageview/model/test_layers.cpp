/*
 * Tests layer defaults and the view's list of layers: the values a bare TIVLayer starts with and
 * what ResetProperties clears or keeps, then, through the ViewTest fixture, how adding, removing
 * and choosing the current layer keep IVBitmap pointing at the current layer's bitmap. It also
 * checks that constrained selection passes over unselectable layers and that a selection follows
 * the current layer in coordinates counted from that layer's corner. Each view test starts from a
 * new view holding one layer; the remove test loops and calls ResetState before each case.
 */
#include "view_fixture.h"

namespace iv {
namespace {

TEST(TIVLayer, NewAndFirstLayerValues) {
  TIVLayer layer;
  EXPECT_TRUE(layer.Visible);
  EXPECT_TRUE(layer.VisibleBox);
  EXPECT_EQ(layer.Transparency, 255);
  EXPECT_EQ(layer.Opacity, 1.0);
  EXPECT_FALSE(layer.Locked);
  EXPECT_EQ(layer.Magnify.Rate, 2.0);
  EXPECT_EQ(layer.Magnify.Source, TIVMagnifySource::ivmCanvas);
  EXPECT_TRUE(layer.Selectable);
  ASSERT_NE(layer.Bitmap, nullptr);

  layer.PosX = 5;
  layer.Opacity = 0.5;
  layer.Name = "top";
  layer.ResampleFilter = TResampleFilter::rfBell;
  layer.UseResampleFilter = true;
  // UserDataLen follows the size of the vector given, here 3, and the reset below clears both.
  layer.SetUserData({1, 2, 3});
  EXPECT_EQ(layer.UserDataLen, 3);
  // ResetProperties(true) gives the values the next test finds on a new view's first layer: no
  // visible box and locked.
  layer.ResetProperties(true);
  EXPECT_FALSE(layer.VisibleBox);
  EXPECT_TRUE(layer.Locked);
  EXPECT_EQ(layer.PosX, 0);
  EXPECT_EQ(layer.Opacity, 1.0);
  EXPECT_EQ(layer.UserDataLen, 0);
  EXPECT_TRUE(layer.UserData.empty());
  // A reset keeps these three.
  EXPECT_EQ(layer.Name, "top");
  EXPECT_EQ(layer.ResampleFilter, TResampleFilter::rfBell);
  EXPECT_TRUE(layer.UseResampleFilter);
}

TEST_F(ViewTest, TheFirstLayerOfANewView) {
  ASSERT_EQ(view.LayersCount(), 1);
  EXPECT_FALSE(view.GetLayer(0).VisibleBox);
  EXPECT_TRUE(view.GetLayer(0).Locked);
  EXPECT_EQ(view.IVBitmap(), view.GetLayer(0).Bitmap.get());
  // Before any Show the first layer's bitmap is one pixel wide, and the view still counts as
  // empty.
  EXPECT_EQ(view.IVBitmap()->Width(), 1);
  EXPECT_TRUE(view.IsEmpty());
}

TEST_F(ViewTest, LayersAddAppendsABackgroundLayerAndMakesItCurrent) {
  view.SetBackground(qRgb(1, 2, 3));
  Show(20, 10, TIVPixelFormat::iv32RGB);
  // The alpha channel on layer 0 is not carried over: the new layer takes only size and pixel
  // format, and is filled with the view's background colour, checked at its bottom-right pixel
  // (19, 9).
  view.IVBitmap()->AlphaChannel();
  EXPECT_EQ(view.LayersAdd(), 1);
  EXPECT_EQ(view.LayersCount(), 2);
  EXPECT_EQ(view.LayersCurrent(), 1);
  const TIVLayer& layer = view.GetLayer(1);
  EXPECT_TRUE(layer.VisibleBox);
  EXPECT_FALSE(layer.Locked);
  EXPECT_EQ(view.IVBitmap(), layer.Bitmap.get());
  EXPECT_EQ(layer.Bitmap->Width(), 20);
  EXPECT_EQ(layer.Bitmap->Height(), 10);
  EXPECT_EQ(layer.Bitmap->PixelFormat(), TIVPixelFormat::iv32RGB);
  EXPECT_FALSE(layer.Bitmap->HasAlphaChannel());
  EXPECT_EQ(layer.Bitmap->ToQImage().pixel(19, 9), qRgb(1, 2, 3));
}

TEST_F(ViewTest, LayersRemoveKeepsTheCurrentIndexValid) {
  struct Case {
    int count, current, removed;
    int maskAbove;  // index of a mask layer, or -1
    int countAfter, currentAfter;
  };
  // Reading {4, 3, 1, 2, 2, 1}: removing layer 1 also removes its mask layer at index 2, so four
  // layers become two and the old layer 3, the current one, now sits at index 1.
  const Case cases[] = {
      {1, 0, 0, -1, 1, 0},  // the only layer stays
      {3, 2, 0, -1, 2, 1},  // a layer below the current one
      {3, 1, 1, -1, 2, 1},  // the current one: the one above takes its place
      {3, 2, 2, -1, 2, 1},  // the current top layer
      {4, 3, 1, 2, 2, 1},   // with its mask layer
      {2, 0, 0, 1, 1, 0},   // the mask layer stays when it would be the last
      {3, 0, 5, -1, 3, 0},  // an invalid index does nothing
      {3, 0, -1, -1, 3, 0},
  };
  for (const Case& c : cases) {
    // Brings back a view with one layer, so each case builds its layers from the same start.
    view.ResetState();
    while (view.LayersCount() < c.count) view.LayersAdd();
    for (int i = 0; i < c.count; ++i) view.GetLayer(i).Name = std::to_string(i);
    if (c.maskAbove >= 0) view.GetLayer(c.maskAbove).IsMask = true;
    view.SetLayersCurrent(c.current);
    view.LayersRemove(c.removed);
    EXPECT_EQ(view.LayersCount(), c.countAfter) << c.count << " layers, removing " << c.removed;
    EXPECT_EQ(view.LayersCurrent(), c.currentAfter) << c.count << " layers, removing " << c.removed;
    // In every case IVBitmap must still be the bitmap of whichever layer is now current.
    EXPECT_EQ(view.IVBitmap(), view.CurrentLayer().Bitmap.get());
  }
}

TEST_F(ViewTest, ConstrainedSelectionPassesOverUnselectableLayers) {
  for (int i = 0; i < 4; ++i) view.LayersAdd();  // layers 0..4
  view.GetLayer(3).Selectable = false;
  view.GetLayer(2).Selectable = false;
  view.SetLayersCurrent(0);

  view.SetLayersCurrent(3);
  EXPECT_EQ(view.LayersCurrent(), 3);  // unconstrained

  // With constraints on, asking for an unselectable layer lands on a lower selectable one: from 4,
  // asking for 3 passes over 3 and 2 and ends on 1.
  view.SetLayersSelectConstrains(true);
  view.SetLayersCurrent(4);
  view.SetLayersCurrent(3);
  EXPECT_EQ(view.LayersCurrent(), 1);
  view.GetLayer(1).Selectable = false;
  view.SetLayersCurrent(4);
  view.SetLayersCurrent(2);
  EXPECT_EQ(view.LayersCurrent(), 0);
  // An index past the last layer leaves the current layer at 0.
  view.SetLayersCurrent(9);
  EXPECT_EQ(view.LayersCurrent(), 0);
}

TEST_F(ViewTest, TheSelectionIsCarriedToTheNewCurrentLayer) {
  Show(100, 80);
  view.LayersAdd();  // layer 1, 100 x 80
  ASSERT_TRUE(view.GetLayer(1).Bitmap->Allocate(60, 50, TIVPixelFormat::iv24RGB));
  view.GetLayer(1).PosX = 20;
  view.GetLayer(1).PosY = 10;
  view.SetLayersCurrent(0);
  // The band is 20 x 10 at picture pixel (30, 20), inside layer 1, which covers (20, 10) to (80,
  // 60).
  view.Select(30, 20, 50, 30);

  view.SetLayersCurrent(1);
  ASSERT_TRUE(view.Selected());
  EXPECT_EQ(view.SelectionMask().fWidth, 60);
  EXPECT_EQ(view.SelectionMask().fHeight, 50);
  // (30, 20) minus the layer's offset (20, 10) gives (10, 10), and the mask takes the layer's 60 x
  // 50 size.
  ExpectBand(10, 10, 20, 10);  // the same pixels, counted from the layer's corner
  EXPECT_EQ(view.PolySel().Points[0], (TIVPoint{10, 10}));

  view.SetLayersCurrent(0);
  ExpectBand(30, 20, 20, 10);

  // A selection that lies outside the new layer does not survive.
  view.Select(0, 0, 10, 10);
  view.SetLayersCurrent(1);
  EXPECT_FALSE(view.Selected());
}

TEST_F(ViewTest, ALayerFarOffThePictureDropsTheSelectionWithoutHugeMasks) {
  Show(100, 80);
  view.LayersAdd();
  // Offsets close to the int32 limits: the selection is dropped and the mask keeps the picture's
  // 100 x 80 size.
  view.GetLayer(1).PosX = 2147483000;
  view.GetLayer(1).PosY = -2147483000;
  view.SetLayersCurrent(0);
  view.Select(10, 10, 50, 30);
  view.SetLayersCurrent(1);
  EXPECT_FALSE(view.Selected());
  EXPECT_EQ(view.SelectionMask().fWidth, 100);
  EXPECT_EQ(view.SelectionMask().fHeight, 80);
}

}  // namespace
}  // namespace iv
