#include "imageview/widget/viewcomposer.h"

#include "widget_test_support.h"

#include <gtest/gtest.h>

namespace iv {
namespace {

using widgettest::NoisePicture;

constexpr QRgb kBackground = 0xFF203040;

struct ComposeCase {
  QPoint picturePos;
  QRect band;
  bool markOuter;
};

// Every pixel of the composed view against the rule: background outside the
// picture; inside it the picture, but outside the band (while marking) the
// pixels whose column plus row from the picture's corner is even are grey.
TEST(ViewComposer, MarksEverySecondPixelOutsideTheBand) {
  const QImage frame =
      NoisePicture(40, 30, 4, QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const ComposeCase cases[] = {
      {{7, 4}, QRect(12, 10, 20, 8), true},
      {{8, 5}, QRect(12, 10, 20, 8), true},   // other parity of the corner
      {{0, 0}, QRect(0, 3, 40, 5), true},     // band across the whole width
      {{7, 4}, QRect(30, 20, 40, 40), true},  // band reaching past the picture
      {{7, 4}, QRect(12, 10, 20, 8), false},
      {{7, 4}, QRect(), true},                // no band: nothing marked
  };
  for (const ComposeCase& c : cases) {
    ComposeParams params;
    params.picturePos = c.picturePos;
    params.band = c.band;
    params.markOuter = c.markOuter;
    params.background = kBackground;
    QImage target(60, 50, QImage::Format_ARGB32_Premultiplied);
    ComposeView(ImageFrame(frame), params, target);
    const QRect picture(c.picturePos, frame.size());
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        QRgb expected = kBackground;
        if (picture.contains(x, y)) {
          const int px = x - c.picturePos.x(), py = y - c.picturePos.y();
          const bool marked = c.markOuter && !c.band.isEmpty() && !c.band.contains(x, y) &&
                              (px + py) % 2 == 0;
          expected = marked ? kOuterMarkColor : frame.pixel(px, py);
        }
        ASSERT_EQ(target.pixel(x, y), expected)
            << "at " << x << "," << y << " corner " << c.picturePos.x() << "," << c.picturePos.y();
      }
    }
  }
}

TEST(ViewComposer, TranslucentPictureLiesOverTheBackground) {
  QImage frame(4, 1, QImage::Format_ARGB32_Premultiplied);
  frame.setPixel(0, 0, 0x00000000);  // transparent
  frame.setPixel(1, 0, 0xFF102030);  // opaque
  frame.setPixel(2, 0, 0x80400000);  // half-covered red
  frame.setPixel(3, 0, 0x80000000);  // half-covered black
  ComposeParams params;
  params.background = 0xFF0000FF;
  params.pictureOpaque = false;
  QImage target(4, 1, QImage::Format_ARGB32_Premultiplied);
  ComposeView(ImageFrame(frame), params, target);
  EXPECT_EQ(target.pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(target.pixel(1, 0), 0xFF102030u);
  EXPECT_EQ(target.pixel(2, 0), 0xFF40007Fu);
  EXPECT_EQ(target.pixel(3, 0), 0xFF00007Fu);
}

}  // namespace
}  // namespace iv
