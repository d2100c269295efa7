// The image view's loader: a picture decoded apart from the view replaces
// the view's picture and is taken in; the view's zoom, offsets and storage
// stay, and a picture that cannot be had leaves the view as it was.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "imageview/io/imageio.h"
#include "imageview/model/imageview.h"
#include "quadrant_picture.h"

#include <cerrno>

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
  // Decodes the file and, when it could be, shows it in the view.
  TPictureLoad Load(const QString& path) {
    std::unique_ptr<TIVBitmap> picture = io.NewPicture();
    const TPictureLoad load = LoadPictureFile(path, *picture);
    if (load) io.ShowPicture(std::move(picture));
    return load;
  }

  QTemporaryDir dir;
  TImageView view;
  TImageIO io{view};
};

TEST_F(ImageIOTest, LoadsIntoTheViewKeepingZoomAndOffsets) {
  view.SetBounds(10, 10);
  ASSERT_TRUE(Load(Path("a.png")));
  view.SetZoom(200.0);
  view.SetViewX(7);
  view.SetViewY(5);

  ASSERT_TRUE(Load(Path("b.bmp")));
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
  ASSERT_TRUE(Load(Path("a.png")));
  EXPECT_EQ(view.SelectionMask().fWidth, kSide);
  EXPECT_EQ(view.SelectionMask().fHeight, kSide);
  EXPECT_GT(view.MaxViewX(), 0);
}

TEST_F(ImageIOTest, PictureKeepsTheViewsStorage) {
  for (const bool legacy : {true, false}) {
    view.SetLegacyBitmap(legacy);
    const TIVLocation location = view.IVBitmap()->Location();
    ASSERT_TRUE(Load(Path("a.png")));
    EXPECT_EQ(view.IVBitmap()->Location(), location) << legacy;
    EXPECT_EQ(view.IVBitmap()->PixelFormat(), TIVPixelFormat::iv24RGB);
  }
}

TEST_F(ImageIOTest, RefusedFilesLeaveTheViewsPicture) {
  FillWitness(*view.IVBitmap());
  ASSERT_TRUE(WriteBytes(Path("a.xyz"), ReadBytes(Path("a.png"))));
  EXPECT_EQ(Load(Path("a.xyz")).failure, TPictureFailure::UnreadableKind);
  const TPictureLoad gone = Load(Path("gone.png"));
  EXPECT_EQ(gone.failure, TPictureFailure::CannotOpen);
  EXPECT_EQ(gone.systemError, ENOENT);
  EXPECT_TRUE(IsWitness(*view.IVBitmap()));
}

}  // namespace
}  // namespace iv::test
