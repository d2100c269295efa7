// The help window on a screen with two device pixels to a logical one. The
// scale is set before the test program's application starts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>

#include "app/fHelp.h"
#include "app_test_support.h"
#include "tests/common/qtapplication.h"

namespace {

const bool kTwoDevicePixels = [] {
  qputenv("QT_SCALE_FACTOR", "2");
  return true;
}();

// The picture is drawn with one pixel per device pixel, not a logical-size
// picture stretched to twice its size.
TEST(HelpWindowHiDpi, PictureIsDrawnForTheDevicePixels) {
  ASSERT_TRUE(kTwoDevicePixels);
  qvtest::EnsureApplication();
  app::THelpForm help;
  ASSERT_EQ(help.devicePixelRatioF(), 2.0);
  const QPixmap picture = help.Image1->pixmap();
  EXPECT_EQ(picture.devicePixelRatio(), 2.0);
  EXPECT_EQ(picture.height(), 2 * 451);
  EXPECT_EQ(picture.deviceIndependentSize().height(), 451);
  EXPECT_NEAR(picture.deviceIndependentSize().width(), 493, 1);
}

// Twice the device pixels, the same room around the drawing as at one.
TEST(HelpWindowHiDpi, PictureHasEvenMarginsInTheWindow) {
  ASSERT_TRUE(kTwoDevicePixels);
  qvtest::EnsureApplication();
  app::THelpForm help;
  ASSERT_EQ(help.devicePixelRatioF(), 2.0);
  apptest::ExpectEvenHelpPictureMargins(help, help.Image1->pixmap());
}

}  // namespace
