/*
 * Checks DrawFrame against QPainter::drawImage clipped to a region. For each case, the same noise
 * target is painted twice under the same transform: once by drawImage with the region as clip,
 * once by DrawFrame given the region. The two results must match pixel for pixel. The cases vary
 * the target format, device pixel ratio, translation (including half a pixel), scale, and regions
 * that reach past the frame or the target.
 */
#include "imageview/widget/framecopy.h"

#include "widget_test_support.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace iv {
namespace {

using widgettest::NoisePicture;

struct CopyCase {
  const char* name;
  QImage::Format target;
  double dpr;
  QTransform transform;  // on top of the target's own pixel ratio
  QRegion region;        // logical
};

// Lets GoogleTest print a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class DrawFrameTest : public ::testing::TestWithParam<CopyCase> {};

// The frame lands where drawImage clipped to the region puts it, and
// nothing outside the region changes, whether the rows are copied or the
// painter draws them.
TEST_P(DrawFrameTest, EqualsDrawImageWithinTheRegion) {
  const CopyCase c = GetParam();
  // Sizes are multiplied by the pixel ratio, so the logical sizes stay 120 x 90 and 200 x 150; at
  // ratio 2.0 the frame image is 240 x 180.
  QImage frame = NoisePicture(int(120 * c.dpr), int(90 * c.dpr), 5, QImage::Format_RGB32);
  frame.setDevicePixelRatio(c.dpr);
  QImage expected = NoisePicture(int(200 * c.dpr), int(150 * c.dpr), 6, c.target);
  expected.setDevicePixelRatio(c.dpr);
  // A deep copy, so both paths start from the same target pixels.
  QImage actual = expected.copy();
  {
    // The painter lives in its own scope, so painting has ended before the images are compared.
    QPainter painter(&expected);
    painter.setTransform(c.transform);
    painter.setClipRegion(c.region);
    painter.drawImage(0, 0, frame);
  }
  {
    QPainter painter(&actual);
    painter.setTransform(c.transform);
    // Unlike the reference path, no clip is set on the painter; the region is handed to DrawFrame.
    DrawFrame(painter, frame, c.region);
  }
  EXPECT_EQ(actual, expected);
}

// The last argument names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawFrameTest,
    ::testing::Values(
        CopyCase{"Whole", QImage::Format_RGB32, 1.0, QTransform(), QRegion(0, 0, 120, 90)},
        CopyCase{"MovedTwoParts", QImage::Format_ARGB32_Premultiplied, 1.0,
                 QTransform::fromTranslate(13, 7), QRegion(0, 0, 50, 20) + QRegion(30, 40, 90, 50)},
        CopyCase{"RegionPastTheFrame", QImage::Format_ARGB32, 1.0, QTransform::fromTranslate(5, 3),
                 QRegion(100, 60, 80, 80)},
        CopyCase{"FramePastTheTarget", QImage::Format_RGB32, 1.0,
                 QTransform::fromTranslate(-10, 90), QRegion(0, 0, 120, 90)},
        CopyCase{"TwoDevicePixels", QImage::Format_RGB32, 2.0, QTransform::fromTranslate(7, 9),
                 QRegion(3, 5, 61, 37) + QRegion(70, 50, 40, 30)},
        CopyCase{"TargetOf24Bits", QImage::Format_RGB888, 1.0, QTransform::fromTranslate(4, 4),
                 QRegion(0, 0, 120, 90)},
        CopyCase{"Scaled", QImage::Format_RGB32, 1.0, QTransform::fromScale(1.5, 1.5),
                 QRegion(0, 0, 120, 90)},
        CopyCase{"HalfPixelMove", QImage::Format_RGB32, 1.0, QTransform::fromTranslate(0.5, 2),
                 QRegion(0, 0, 120, 90)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace iv
