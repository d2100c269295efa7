// The image view's loader: the view's picture is replaced and taken in,
// the view's zoom, offsets and storage stay.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "imageview/io/imageio.h"
#include "imageview/model/imageview.h"
#include "quadrant_picture.h"
#include "support/errors.h"

namespace iv::test {
namespace {

class ImageIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QuadrantImage(kColours, QImage::Format_RGB32).save(Path("a.png")));
    ASSERT_TRUE(QuadrantImage(kGrays, QImage::Format_RGB32).save(Path("b.bmp")));
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
  TImageView view;
  TImageIO io{view};
};

TEST_F(ImageIOTest, LoadsIntoTheViewKeepingZoomAndOffsets) {
  view.SetBounds(10, 10);
  ASSERT_TRUE(io.LoadFromFile(Path("a.png"), -1));
  view.SetZoom(200.0);
  view.SetViewX(7);
  view.SetViewY(5);

  ASSERT_TRUE(io.LoadFromFile(Path("b.bmp"), -1));
  const TIVBitmap& picture = *view.IVBitmap();
  EXPECT_EQ(picture.Width(), kSide);
  EXPECT_EQ(BitmapPixel(picture, 12, 4), kGrays[1]);
  EXPECT_EQ(view.ZoomX(), 200.0);
  EXPECT_EQ(view.ViewX(), 7);
  EXPECT_EQ(view.ViewY(), 5);
  EXPECT_FALSE(view.IsEmpty());
}

// The view takes in the new picture's size (selection mask, scroll range).
TEST_F(ImageIOTest, ViewTakesInTheNewPictureSize) {
  view.SetBounds(10, 10);
  ASSERT_TRUE(io.LoadFromFile(Path("a.png")));
  EXPECT_EQ(view.SelectionMask().fWidth, kSide);
  EXPECT_EQ(view.SelectionMask().fHeight, kSide);
  EXPECT_GT(view.MaxViewX(), 0);
}

TEST_F(ImageIOTest, PictureKeepsTheViewsStorage) {
  for (const bool legacy : {true, false}) {
    view.SetLegacyBitmap(legacy);
    const TIVLocation location = view.IVBitmap()->Location();
    ASSERT_TRUE(io.LoadFromFile(Path("a.png")));
    EXPECT_EQ(view.IVBitmap()->Location(), location) << legacy;
    EXPECT_EQ(view.IVBitmap()->PixelFormat(), TIVPixelFormat::iv24RGB);
  }
}

TEST_F(ImageIOTest, RefusedFilesLeaveTheViewsPicture) {
  FillWitness(*view.IVBitmap());
  ASSERT_TRUE(WriteBytes(Path("a.xyz"), ReadBytes(Path("a.png"))));
  EXPECT_FALSE(io.LoadFromFile(Path("a.xyz"), -1));
  EXPECT_FALSE(io.LoadFromFile(Path("a.png"), 3));  // only -1 chooses by extension
  EXPECT_THROW(io.LoadFromFile(Path("gone.png"), -1), vok::EFOpenError);
  EXPECT_TRUE(IsWitness(*view.IVBitmap()));
}

}  // namespace
}  // namespace iv::test
