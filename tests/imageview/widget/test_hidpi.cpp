// The view on a screen with two device pixels to a logical pixel. The
// scale is set before the test program's application starts.
#include "imageview/widget/bandinteraction.h"
#include "imageview/widget/imageviewwidget.h"
#include "imageview/widget/viewcomposer.h"
#include "tests/common/qtapplication.h"
#include "widget_test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace iv {
namespace {

const bool kTwoDevicePixels = [] {
  qputenv("QT_SCALE_FACTOR", "2");
  return true;
}();

// Black and white pixels in turn.
QImage CheckerPicture(int width, int height) {
  return widgettest::PictureOf(width, height, [](int x, int y) {
    return (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  });
}

class HiDpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kTwoDevicePixels);
    qvtest::EnsureApplication();
    widget = widgettest::NewWidget(QSize(320, 240));
    ASSERT_EQ(widget->devicePixelRatioF(), 2.0);
  }
  TImageView& View() { return widget->View(); }
  // The picture's corner in device pixels.
  QPoint Corner() const {
    return 2 * QPoint(widget->View().PictureOffsetX() - widget->View().ViewX(),
                      widget->View().PictureOffsetY() - widget->View().ViewY());
  }

  std::unique_ptr<TImageViewWidget> widget;
};

// At 50 % a picture pixel is one device pixel: a one-pixel checkerboard
// is shown pixel for pixel, as sharp as on a screen of one device pixel to
// a logical one, not as blocks of 2 x 2 device pixels.
TEST_F(HiDpiTest, PicturePixelsLieOnDevicePixels) {
  const QImage picture = CheckerPicture(200, 150);
  widgettest::Load(*widget, picture);
  View().SetZoom(50);
  const QImage shown = widgettest::Drawn(*widget);
  ASSERT_EQ(shown.size(), 2 * widget->viewport()->size());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      ASSERT_EQ(shown.pixel(Corner() + QPoint(x, y)), picture.pixel(x, y)) << x << "," << y;
}

// The band's edges lie between device pixels: at 50 % a band of 32 rows
// covers 32 device rows, the darkening marks every second device pixel
// outside it, and the outline's dark line lies right beside the band.
TEST_F(HiDpiTest, BandAndDarkeningLieOnDevicePixels) {
  QImage picture(200, 150, QImage::Format_RGB32);
  picture.fill(qRgb(255, 255, 255));
  widgettest::Load(*widget, picture);
  View().SetZoom(50);
  View().Select(20, 41, 180, 73);
  const QImage shown = widgettest::Drawn(*widget);
  const QRect band(Corner() + QPoint(20, 41), QSize(160, 32));
  for (int y = band.top(); y <= band.bottom(); ++y)
    for (int x = band.left(); x <= band.right(); ++x)
      ASSERT_EQ(shown.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  for (int x = band.left(); x <= band.right(); ++x) {
    ASSERT_EQ(shown.pixel(x, band.top() - 1), qRgb(0, 0, 0)) << x;
    ASSERT_EQ(shown.pixel(x, band.bottom() + 1), qRgb(0, 0, 0)) << x;
  }
  // A row well above the band: marks at every second device pixel.
  const int y = band.top() - 2 * (kGripSize + 2);
  for (int x = Corner().x(); x < Corner().x() + 200; ++x) {
    const bool marked = (x - Corner().x() + y - Corner().y()) % 2 == 0;
    ASSERT_EQ(shown.pixel(x, y), marked ? kOuterMarkColor : qRgb(255, 255, 255)) << x;
  }
}

// A band step that scrolls the view, repainted in part on the screen,
// leaves the same pixels as the view drawn afresh.
TEST_F(HiDpiTest, AScrollingStepEqualsAFreshDrawing) {
  widgettest::Load(*widget, widgettest::NoisePicture(700, 1400, 43, QImage::Format_BGR888));
  View().SetZoom(175);
  int top = 300;
  View().Select(0, top, 699, top + 32);
  View().SetViewY(400);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  for (int step = 0; step < 4; ++step) {
    top += 33;
    View().LockPaint();
    View().Select(0, top, 699, top + 32);
    View().SetViewY(View().ViewY() + 57);
    View().UnLockPaint();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QImage onScreen = widgettest::OnScreen(*widget);
    const QImage drawn = widgettest::Drawn(*widget);
    ASSERT_EQ(onScreen.size(), drawn.size());
    int differ = 0, firstY = -1;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if (onScreen.pixel(x, y) != drawn.pixel(x, y)) { ++differ; if (firstY < 0) firstY = y; }
    ASSERT_EQ(differ, 0) << "step " << step << " first row " << firstY;
  }
}

// A scroll moves the pixels already drawn by as many device pixels as the
// screen's move: a paint while painting is locked shows the scrolled view,
// to the last device row and column.
TEST_F(HiDpiTest, PixelsMovedByAScrollAreTheScrolledViews) {
  widgettest::Load(*widget, widgettest::NoisePicture(900, 1200, 31, QImage::Format_RGB32));
  View().Select(0, 300, 899, 333);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const QPoint steps[] = {{0, 57}, {0, 1}, {0, -40}, {13, 0}, {-1, 0}, {-7, 21}};
  for (const QPoint step : steps) {
    View().SetViewX(View().ViewX() + step.x());
    View().SetViewY(View().ViewY() + step.y());
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QImage locked = widgettest::OnScreenWhileLocked(*widget);
    ASSERT_EQ(locked, widgettest::Drawn(*widget)) << "step " << step.x() << ", " << step.y();
  }
}

}  // namespace
}  // namespace iv
