/*
 * Tests the resampler by comparing its Lanczos-3 output against a brute-force reference built from
 * the kernel's definition, within one level per channel. Other tests check the BGR row widening,
 * that an opaque source's fourth byte is ignored, that scale 1 copies pixels, that a flat colour
 * stays exact, nearest-pixel sampling, and that premultiplied output stays valid. SourceOf
 * describes a QImage as a PixelSource. Resampled allocates the output and hands both to Resample,
 * with the rectangle given in display (zoomed) coordinates.
 */
#include "imageview/widget/resampler.h"

#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace iv {
namespace {

using widgettest::MaxChannelDifference;
using widgettest::NoisePicture;

// The source points into the image's own pixels, so the image must outlive it. Only BGR888 counts
// as 3 bytes per pixel; every other format is read as 4.
PixelSource SourceOf(const QImage& image) {
  PixelSource source;
  source.bits = image.constBits();
  source.stride = image.bytesPerLine();
  source.width = image.width();
  source.height = image.height();
  source.bytesPerPixel = image.format() == QImage::Format_BGR888 ? 3 : 4;
  source.opaque = !image.hasAlphaChannel();
  return source;
}

// The output is zero-filled first, so any pixel Resample does not write reads as transparent
// black.
QImage Resampled(const QImage& picture, double sx, double sy, ResampleKernel kernel,
                 const QRect& rect) {
  QImage out(rect.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(0);
  Resample(SourceOf(picture), sx, sy, kernel, rect, out.bits(), out.bytesPerLine());
  return out;
}

// Computes sinc(x)·sinc(x/3), written as 3·sin(πx)·sin(πx/3)/(πx)², with support |x| < 3. The
// value at x = 0 is returned apart because the formula would divide 0 by 0 there.
double Lanczos3(double x) {
  x = std::fabs(x);
  if (x >= 3.0) return 0.0;
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Lanczos-3 from its definition: every picture pixel weighed by the
// two-dimensional kernel around the display pixel's centre (held inside the
// picture), widened by 1 / scale when reducing, divided by the sum of the
// weights.
QImage ReferenceLanczos(const QImage& picture, double sx, double sy, const QRect& rect) {
  const QImage in = picture.convertToFormat(QImage::Format_RGB32);
  QImage out(rect.size(), QImage::Format_ARGB32_Premultiplied);
  // The kernel widens only when reducing: at sx = 0.5, fx = 2, so the taps reach 6 picture pixels
  // to each side, while enlarging keeps fx at 1.
  const double fx = std::max(1.0, 1.0 / sx);
  const double fy = std::max(1.0, 1.0 / sy);
  for (int oy = 0; oy < rect.height(); ++oy) {
    // Maps the display pixel's centre back to picture coordinates. For example, at sy = 2.5 and
    // row 0, 0.5 / 2.5 − 0.5 = −0.3, which is clamped to 0.
    const double cy = std::clamp((rect.top() + oy + 0.5) / sy - 0.5, 0.0, in.height() - 1.0);
    for (int ox = 0; ox < rect.width(); ++ox) {
      const double cx = std::clamp((rect.left() + ox + 0.5) / sx - 0.5, 0.0, in.width() - 1.0);
      double r = 0, g = 0, b = 0, total = 0;
      for (int y = 0; y < in.height(); ++y) {
        const double wy = Lanczos3((y - cy) / fy);
        // Rows outside the kernel's support add nothing, so they are skipped.
        if (wy == 0.0) continue;
        for (int x = 0; x < in.width(); ++x) {
          const double w = wy * Lanczos3((x - cx) / fx);
          const QRgb p = in.pixel(x, y);
          r += w * qRed(p);
          g += w * qGreen(p);
          b += w * qBlue(p);
          total += w;
        }
      }
      // Dividing by the weight total normalises the sum. The negative lobes can ring past 0 or
      // 255, hence the clamp.
      auto channel = [total](double v) {
        return std::clamp(int(std::lround(v / total)), 0, 255);
      };
      out.setPixel(ox, oy, qRgb(channel(r), channel(g), channel(b)));
    }
  }
  return out;
}

struct LanczosCase {
  double sx;
  double sy;
  QRect rect;  // empty: the whole zoomed picture
};

TEST(Resampler, Lanczos3MatchesTheDefinition) {
  const LanczosCase cases[] = {
      {0.3, 0.3, {}},  {0.5, 0.5, {}},  {0.74, 0.74, {}},           {1.6, 1.6, {}},
      {2.5, 2.5, {}},  {0.6, 2.0, {}},  {2.5, 2.5, QRect(7, 11, 30, 20)},
      {0.8, 0.8, QRect(3, 2, 9, 7)},
  };
  for (const QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
    const QImage picture = NoisePicture(23, 17, 5, format);
    for (const LanczosCase& c : cases) {
      // An empty rectangle becomes the whole zoomed picture, rounded up: 23 × 0.3 = 6.9 gives 7
      // columns.
      const QRect rect = c.rect.isEmpty()
                             ? QRect(0, 0, int(std::ceil(23 * c.sx)), int(std::ceil(17 * c.sy)))
                             : c.rect;
      // A difference of 1 allows for rounding between integer and double arithmetic.
      EXPECT_LE(MaxChannelDifference(Resampled(picture, c.sx, c.sy, ResampleKernel::Lanczos3, rect),
                                     ReferenceLanczos(picture, c.sx, c.sy, rect)),
                1)
          << "scale " << c.sx << " x " << c.sy << ", format " << format;
    }
  }
}

// Rows of every length up to a few vector steps, read from the end of a
// buffer so that a read past the last pixel would be seen by the sanitizers:
// each pixel widened with alpha 255, nothing written past the last one.
TEST(Resampler, ExpandBgrWidensEveryPixel) {
  for (int count = 1; count <= 40; ++count) {
    std::vector<uint8_t> in(size_t(count) * 3);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 + count);
    // Four guard bytes of 0x5A follow the expected output; any change to them means ExpandBgr
    // wrote past the last pixel.
    std::vector<uint8_t> out(size_t(count) * 4 + 4, 0x5A);
    ExpandBgr(in.data(), count, out.data());
    for (int x = 0; x < count; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out[x * 4 + c], in[x * 3 + c]) << count << " " << x;
      ASSERT_EQ(out[x * 4 + 3], 255) << count << " " << x;
    }
    for (size_t i = size_t(count) * 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0x5A) << count;
  }
}

// An opaque source's fourth byte means nothing: whatever it holds, the
// display pixels are those of the same colours with alpha 255, whether the
// rectangle ends inside the picture or at its right edge.
TEST(Resampler, OpaqueSourceIgnoresTheFourthByte) {
  const QImage clean = NoisePicture(120, 80, 3, QImage::Format_RGB32);
  QImage noisy = clean.copy();
  for (int y = 0; y < noisy.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(noisy.scanLine(y));
    for (int x = 0; x < noisy.width(); ++x)
      row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(x * 7 + y) << 24;
  }
  for (const double scale : {0.7, 1.6}) {
    // shown is the zoomed width, for example 84 at scale 0.7. The first rectangle ends inside the
    // picture, at 5 + 42, and the second runs from 42 to 84, the right edge.
    const int shown = int(120 * scale);
    for (const QRect& rect :
         {QRect(5, 4, shown / 2, 30), QRect(shown / 2, 4, shown - shown / 2, 30)}) {
      const QImage out = Resampled(noisy, scale, scale, ResampleKernel::Lanczos3, rect);
      EXPECT_EQ(out, Resampled(clean, scale, scale, ResampleKernel::Lanczos3, rect))
          << "scale " << scale << " from " << rect.x();
    }
  }
}

TEST(Resampler, FullSizeCopiesPixels) {
  const QImage picture = NoisePicture(40, 30, 9, QImage::Format_BGR888);
  const QRect rect(5, 4, 30, 20);
  const QImage out = Resampled(picture, 1.0, 1.0, ResampleKernel::Lanczos3, rect);
  // Both sides are converted to RGB32 because the output is premultiplied ARGB and the picture is
  // BGR888.
  EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32),
            picture.copy(rect).convertToFormat(QImage::Format_RGB32));
}

TEST(Resampler, EvenColourStaysExact) {
  QImage picture(31, 19, QImage::Format_RGB32);
  picture.fill(qRgb(13, 200, 255));
  for (const double scale : {0.11, 0.37, 0.5, 0.93, 1.7, 2.5, 7.0}) {
    const QRect rect(0, 0, int(31 * scale), int(19 * scale));
    const QImage out = Resampled(picture, scale, scale, ResampleKernel::Lanczos3, rect);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        ASSERT_EQ(out.pixel(x, y), qRgb(13, 200, 255)) << "scale " << scale << " at " << x << "," << y;
  }
}

TEST(Resampler, NearestTakesTheNearestPixel) {
  const QImage picture = NoisePicture(10, 8, 3, QImage::Format_RGB32);
  // At scale 3 each picture pixel covers a 3×3 block, so display pixel (x, y) must equal picture
  // pixel (x/3, y/3).
  const QImage out = Resampled(picture, 3.0, 3.0, ResampleKernel::Nearest, QRect(0, 0, 30, 24));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(out.pixel(x, y), picture.pixel(x / 3, y / 3));
}

TEST(Resampler, TranslucentColourNeverExceedsAlpha) {
  // Hard alpha edges make Lanczos ring; premultiplied output must stay valid.
  QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture.setPixel(x, y, (x / 2 + y / 2) % 2 ? 0xFFFFFFFFu : 0u);
  for (const double scale : {0.6, 2.5}) {
    const QImage out =
        Resampled(picture, scale, scale, ResampleKernel::Lanczos3, QRect(0, 0, int(16 * scale), int(16 * scale)));
    for (int y = 0; y < out.height(); ++y) {
      const uint8_t* p = out.constScanLine(y);
      for (int x = 0; x < out.width(); ++x, p += 4)
        ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace iv
