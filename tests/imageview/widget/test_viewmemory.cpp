// Memory the view keeps to show a picture, counted at every allocation:
// drawn at full size, then zoomed out as far as it goes with every reduced
// copy built. Beside the picture and its frames the view keeps no more than
// the picture memory cap counts for showing it, so that a picture the
// readers accept is also shown within the cap.

#include <gtest/gtest.h>

#include <QRegion>

#include "imageview/io/picturelimits.h"
#include "imageview/model/imageview.h"
#include "imageview/widget/viewrenderer.h"
#include "tests/imageview/io/heap_counter.h"

namespace iv {
namespace {

using test::HeapBytes;
using test::HeapPeak;
using test::ResetHeapPeak;

constexpr int kSide = 2000;
constexpr QSize kClient(200, 150);

// Noise rows (padding included), and an alpha channel of noise when asked.
void MakePicture(TIVBitmap& bitmap, TIVPixelFormat format, bool alpha) {
  ASSERT_TRUE(bitmap.Allocate(kSide, kSide, format));
  uint32_t state = 5;
  auto fill = [&state](TIVBitmap& b) {
    for (int32_t y = 0; y < b.Height(); ++y) {
      uint8_t* row = b.GetScanLine(y);
      for (int64_t i = 0; i < b.RowLen(); ++i)
        row[i] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    }
  };
  fill(bitmap);
  if (alpha) fill(*bitmap.AlphaChannel());
}

// Draws the whole client at full quality.
const QImage& DrawSettled(ViewRenderer& renderer, const TImageView& view) {
  const QRegion all(QRect(QPoint(0, 0), kClient));
  renderer.Render(view, kClient, 1.0, QString(), QPoint(), all);
  while (renderer.ShowsPreview()) {
    renderer.CompletePreview(view);
    renderer.Render(view, kClient, 1.0, QString(), QPoint(), all);
  }
  return renderer.Shown();
}

struct Case {
  const char* name;
  TIVPixelFormat format;
  bool alpha;
};

TEST(ViewMemory, ShowingAPictureKeepsNoMoreThanTheCapCountsForIt) {
  const Case cases[] = {{"24-bit", TIVPixelFormat::iv24RGB, false},
                        {"24-bit with alpha", TIVPixelFormat::iv24RGB, true},
                        {"32-bit with alpha", TIVPixelFormat::iv32RGB, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageView view;
    view.SetBounds(kClient.width(), kClient.height());
    ViewRenderer renderer;
    const int64_t before = HeapBytes();
    ResetHeapPeak();
    MakePicture(*view.IVBitmap(), c.format, c.alpha);
    view.Update();
    DrawSettled(renderer, view);
    view.SetZoom(1.0 / 4096);
    DrawSettled(renderer, view);
    while (renderer.BuildAhead(view, kClient, 1.0)) {
    }
    const int64_t peak = HeapPeak() - before;
    // The image drawn and the frame cache's rows, with room for small state.
    const int64_t frames = 4 * int64_t(kClient.width()) * kClient.height() * 3 + (int64_t{1} << 18);
    const int64_t shown = ShownPictureBytes(kSide, kSide, BitsPerPixel(c.format), c.alpha);
    EXPECT_LE(peak, shown + frames) << "shown " << shown << " bytes, peak " << peak;
  }
}

// A client area that changes size (scroll bars going and coming with a
// zoom, up to the view's whole area without them) is drawn in the memory
// of the image drawn first: nothing as large as the image is allocated
// again.
TEST(ViewMemory, AClientAreaThatChangesSizeKeepsTheImageMemory) {
  TImageView view;
  view.SetBounds(kClient.width(), kClient.height());
  MakePicture(*view.IVBitmap(), TIVPixelFormat::iv24RGB, false);
  view.Update();
  ViewRenderer renderer;
  const QSize withBars = kClient - QSize(17, 17);
  renderer.Render(view, withBars, 1.0, QString(), QPoint(), QRect(QPoint(0, 0), withBars));
  const int64_t before = HeapBytes();
  ResetHeapPeak();
  for (const QSize client : {kClient - QSize(17, 0), kClient, kClient - QSize(0, 17), withBars}) {
    renderer.Render(view, client, 1.0, QString(), QPoint(), QRect(QPoint(0, 0), client));
    EXPECT_EQ(renderer.Shown().size(), client);
  }
  const int64_t image = 4 * int64_t(kClient.width()) * kClient.height();
  EXPECT_LT(HeapPeak() - before, image / 2);
}

// Released, the view keeps the picture and the image drawn last, and draws
// the same image again afterwards.
TEST(ViewMemory, ReleasedCopiesAreGivenBackAndBuiltAgain) {
  TImageView view;
  view.SetBounds(kClient.width(), kClient.height());
  MakePicture(*view.IVBitmap(), TIVPixelFormat::iv24RGB, true);
  view.Update();
  view.SetZoom(0.3);
  ViewRenderer renderer;
  const QImage drawn = DrawSettled(renderer, view).copy();
  const int64_t before = HeapBytes();
  while (renderer.BuildAhead(view, kClient, 1.0)) {
  }
  renderer.Release();
  // The copy with alpha, the reduced copies and the frame cache are gone.
  EXPECT_LE(HeapBytes() - before, -int64_t{4} * kSide * kSide);
  EXPECT_EQ(DrawSettled(renderer, view), drawn);
}

}  // namespace
}  // namespace iv
