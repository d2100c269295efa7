#include "imageview/widget/framecache.h"

#include "imageview/widget/vectorunits.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace iv {
namespace {

using widgettest::MaxChannelDifference;
using widgettest::NoisePicture;
using widgettest::SmoothPicture;

QImage Pixels(const FrameRows& frame) {
  QImage image(frame.Rect().size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y)
    frame.Read(y, 0, image.width(), reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

// Channel c (b, g, r, a) of pixel x, y of a level; 24-bit levels are opaque.
int Channel(const PixelSource& level, int x, int y, int c) {
  if (level.bytesPerPixel == 3 && c == 3) return 255;
  return level.Row(y)[x * level.bytesPerPixel + c];
}

QImage Fresh(const QImage& picture, const FrameRequest& request) {
  PictureLevels levels;
  levels.SetPicture(picture, true);
  FrameCache cache;
  return Pixels(cache.Render(levels, request));
}

// A picture of noise whose fourth byte is noise as well: alpha when the
// format has it (premultiplied), a byte that means nothing otherwise.
QImage NoiseWithFourthByte(int width, int height, QImage::Format format) {
  QImage image = NoisePicture(width, height, 21, QImage::Format_ARGB32);
  uint32_t state = 7;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = (row[x] & 0x00FFFFFFu) | (state & 0xFF000000u);
    }
  }
  if (format == QImage::Format_RGB32) {
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
  }
  return image.convertToFormat(format);
}

TEST(FrameCache, ScrolledFramesEqualFullRedraws) {
  const QImage picture = NoisePicture(300, 220, 11, QImage::Format_BGR888);
  struct Case {
    double scale;
    ResampleKernel kernel;
  };
  const Case cases[] = {{0.37, ResampleKernel::Lanczos3}, {0.74, ResampleKernel::Lanczos3},
                        {1.0, ResampleKernel::Lanczos3},  {2.5, ResampleKernel::Lanczos3},
                        {0.6, ResampleKernel::Linear},    {1.8, ResampleKernel::Nearest}};
  // Vertical and horizontal steps, a diagonal, a step back, and a jump that
  // leaves nothing in common.
  const QPoint steps[] = {{0, 12}, {0, -7}, {5, 3}, {-40, 0}, {0, 33}, {120, 150}};
  for (const Case& c : cases) {
    PictureLevels levels;
    levels.SetPicture(picture, true);
    FrameCache cache;
    FrameRequest request{1, c.scale, c.scale, c.kernel, QRect(10, 20, 90, 70)};
    cache.Render(levels, request);
    for (const QPoint& step : steps) {
      request.rect.translate(step);
      const QImage scrolled = Pixels(cache.Render(levels, request));
      EXPECT_EQ(scrolled, Fresh(picture, request))
          << "scale " << c.scale << " after step " << step.x() << "," << step.y();
    }
  }
}

// Frames of other sizes, one after another as zooms below the client's
// size ask for them (narrower, shorter, scrolled, then larger than any
// before), equal fresh ones: each size has its own rows in the ring.
TEST(FrameCache, FramesOfEverySizeEqualFreshOnes) {
  const QImage picture = NoisePicture(300, 220, 14, QImage::Format_BGR888);
  PictureLevels levels;
  levels.SetPicture(picture, true);
  FrameCache cache;
  cache.Render(levels, {1, 1.0, 1.0, ResampleKernel::Lanczos3, QRect(0, 0, 90, 70)});
  cache.PrepareRing(QSize(90, 70));
  const FrameRequest requests[] = {
      {1, 0.75, 0.75, ResampleKernel::Lanczos3, QRect(20, 15, 90, 70)},
      {1, 0.3, 0.3, ResampleKernel::Lanczos3, QRect(0, 0, 90, 66)},
      {1, 0.25, 0.25, ResampleKernel::Lanczos3, QRect(0, 0, 75, 55)},
      {1, 0.25, 0.25, ResampleKernel::Lanczos3, QRect(0, 4, 75, 51)},
      {1, 0.2, 0.2, ResampleKernel::Lanczos3, QRect(0, 0, 60, 44)},
      {1, 1.25, 1.25, ResampleKernel::Lanczos3, QRect(31, 17, 120, 90)},
  };
  for (const FrameRequest& request : requests)
    EXPECT_EQ(Pixels(cache.Render(levels, request)), Fresh(picture, request))
        << "scale " << request.scaleX << " size " << request.rect.width() << "x"
        << request.rect.height();
}

TEST(FrameCache, AnotherPictureIsDrawnAfresh) {
  const QImage first = NoisePicture(120, 90, 1, QImage::Format_RGB32);
  const QImage second = NoisePicture(120, 90, 2, QImage::Format_RGB32);
  PictureLevels levels;
  levels.SetPicture(first, true);
  FrameCache cache;
  FrameRequest request{1, 2.0, 2.0, ResampleKernel::Lanczos3, QRect(0, 0, 100, 80)};
  cache.Render(levels, request);
  levels.SetPicture(second, true);
  request.picture = 2;
  request.rect.translate(0, 10);
  EXPECT_EQ(Pixels(cache.Render(levels, request)), Fresh(second, request));
}

// The buffer readied at spare time holds nothing drawn: the zoomed-out
// frames drawn into it, and scrolled on from there, equal fresh ones. A
// ring already in use is not given up for one.
TEST(FrameCache, RingReadiedAtSpareTimeDrawsTheSameFrames) {
  const QImage picture = NoisePicture(300, 220, 5, QImage::Format_BGR888);
  PictureLevels levels;
  levels.SetPicture(picture, true);
  FrameCache cache;
  const QSize client(90, 70);
  FrameRequest request{1, 1.0, 1.0, ResampleKernel::Lanczos3, QRect(QPoint(30, 40), client)};
  cache.Render(levels, request);
  cache.PrepareRing(client);
  request.scaleX = request.scaleY = 0.75;
  EXPECT_EQ(Pixels(cache.Render(levels, request)), Fresh(picture, request));
  request.rect.translate(0, 9);
  EXPECT_EQ(Pixels(cache.Render(levels, request)), Fresh(picture, request));

  FrameRequest actual = request;
  actual.scaleX = actual.scaleY = 1.0;
  cache.Render(levels, actual);
  cache.PrepareRing(client);
  request.rect.translate(0, -4);
  EXPECT_EQ(Pixels(cache.Render(levels, request)), Fresh(picture, request));
}

// Rows drawn ahead in spare time, a few at a turn, count as drawn: the
// frame asked for afterwards, at the rectangle drawn ahead or near it,
// equals a fresh one, also when it comes before every row is drawn.
// Nothing is drawn ahead once the ring is what the frames are read from.
TEST(FrameCache, FramesDrawnAheadEqualFreshOnes) {
  const QImage picture = NoisePicture(300, 220, 6, QImage::Format_BGR888);
  const QSize client(90, 70);
  const FrameRequest direct{1, 1.0, 1.0, ResampleKernel::Lanczos3, QRect(QPoint(30, 40), client)};
  FrameRequest ahead = direct;
  ahead.scaleX = ahead.scaleY = 0.75;
  ahead.rect = QRect(QPoint(20, 28), client);
  struct Case {
    int turns;
    QPoint shift;  // of the frame asked for from the one drawn ahead
  };
  for (const Case c : {Case{100, {0, 0}}, Case{100, {3, -5}}, Case{2, {0, 0}}, Case{2, {0, 30}}}) {
    PictureLevels levels;
    levels.SetPicture(picture, true);
    FrameCache cache;
    cache.Render(levels, direct);
    cache.PrepareRing(client);
    bool more = true;
    int turns = 0;
    for (; turns < c.turns && more; ++turns) more = cache.DrawAhead(levels, ahead, 16);
    if (c.turns == 100) EXPECT_EQ(turns, 5);  // 70 rows, 16 at a turn
    FrameRequest asked = ahead;
    asked.rect.translate(c.shift);
    EXPECT_EQ(Pixels(cache.Render(levels, asked)), Fresh(picture, asked))
        << c.turns << " turns, shift " << c.shift.x() << "," << c.shift.y();
    EXPECT_FALSE(cache.DrawAhead(levels, ahead, 16));
  }
}

// A frame that would be a preview is not drawn ahead.
TEST(FrameCache, NoPreviewIsDrawnAhead) {
  PictureLevels levels;
  levels.SetPicture(NoisePicture(1500, 1450, 7, QImage::Format_BGR888), true);
  FrameCache cache;
  const QSize client(200, 150);
  cache.Render(levels, {1, 1.0, 1.0, ResampleKernel::Lanczos3, QRect(QPoint(0, 0), client)});
  cache.PrepareRing(client);
  const FrameRequest far{1, 0.2, 0.2, ResampleKernel::Lanczos3, QRect(QPoint(0, 0), client)};
  ASSERT_FALSE(levels.Readable(levels.LevelFor(0.2)));
  EXPECT_FALSE(cache.DrawAhead(levels, far, 16));
  cache.Render(levels, far);
  EXPECT_TRUE(cache.IsPreview());
}

TEST(PictureLevels, LevelLeavesScaleBetweenHalfAndOne) {
  PictureLevels levels;
  levels.SetPicture(NoisePicture(600, 400, 1, QImage::Format_RGB32), true);
  const std::pair<double, int> cases[] = {{4.0, 0},  {1.0, 0},  {0.51, 0}, {0.5, 1},  {0.49, 1},
                                          {0.26, 1}, {0.25, 2}, {0.24, 2}, {0.01, 6}};
  for (const auto& [scale, level] : cases) EXPECT_EQ(levels.LevelFor(scale), level) << scale;
}

TEST(PictureLevels, HalvingAveragesTwoByTwo) {
  // 3 x 3 picture: the odd last row and column are averaged with themselves.
  QImage picture(3, 3, QImage::Format_RGB32);
  const int values[3][3] = {{0, 40, 200}, {80, 121, 100}, {10, 30, 50}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgb(values[y][x], 0, 0));
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
    const QImage converted = picture.convertToFormat(format);
    PictureLevels levels;
    levels.SetPicture(converted, true);
    const PixelSource& half = levels.Level(1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 2);
    const int expected[2][2] = {{60, 150}, {20, 50}};  // (0+40+80+121+2)/4 = 60, ...
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(Channel(half, x, y, 2), expected[y][x]) << x << "," << y << " " << format;
        EXPECT_EQ(Channel(half, x, y, 3), 255) << x << "," << y << " " << format;
      }
    }
  }
}

// Halving by its definition, on rows of every width up to several vector
// steps: each channel of each pixel the rounded mean of its 2 x 2 pixels,
// the last row and column of an odd picture taken twice; alpha 255 where
// the picture is opaque.
TEST(PictureLevels, HalvingMatchesTheDefinitionAtEveryWidth) {
  for (const QImage::Format format :
       {QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (int width = 1; width <= 41; ++width) {
      const QImage picture = NoiseWithFourthByte(width, 5, format);
      const QImage argb = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      const bool opaque = format != QImage::Format_ARGB32_Premultiplied;
      PictureLevels levels;
      levels.SetPicture(picture, true);
      const PixelSource& half = levels.Level(1);
      ASSERT_EQ(half.width, (width + 1) / 2);
      for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
          const int x1 = std::min(2 * x + 1, width - 1);
          const int y1 = std::min(2 * y + 1, 4);
          const QRgb p[4] = {argb.pixel(2 * x, 2 * y), argb.pixel(x1, 2 * y),
                             argb.pixel(2 * x, y1), argb.pixel(x1, y1)};
          for (int c = 0; c < 4; ++c) {
            const int shift = 8 * c;  // b, g, r, a
            int sum = 2;
            for (const QRgb v : p) sum += int(v >> shift & 0xFF);
            const int expected = opaque && c == 3 ? 255 : sum >> 2;
            ASSERT_EQ(Channel(half, x, y, c), expected)
                << format << " width " << width << " at " << x << "," << y << " channel " << c;
          }
        }
      }
    }
  }
}

// The reduced copies of a 24-bit picture keep three bytes a pixel, with
// the pixels of the copies of the same picture in 32 bits.
TEST(PictureLevels, CopiesOfA24BitPictureTakeThreeBytesAPixel) {
  const QImage picture = NoisePicture(203, 101, 5, QImage::Format_BGR888);
  PictureLevels packed, wide;
  packed.SetPicture(picture, false);
  wide.SetPicture(picture.convertToFormat(QImage::Format_RGB32), false);
  for (int k = 1; k <= packed.LevelFor(1.0 / 64); ++k) {
    const PixelSource& a = packed.Level(k);
    const PixelSource& b = wide.Level(k);
    ASSERT_EQ(a.bytesPerPixel, 3) << "level " << k;
    EXPECT_LE(a.stride, int64_t(a.width) * 3 + 3) << "level " << k;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(Channel(a, x, y, c), Channel(b, x, y, c)) << "level " << k << " at " << x << "," << y;
  }
}

TEST(FrameCache, PreviewUntilTheReducedCopyIsBuilt) {
  // Two halvings away and too large to halve in passing: the first frame is
  // the nearest pixels of the picture, the frame after CompletePreview the
  // full-quality one.
  const QImage picture = NoisePicture(1500, 1450, 5, QImage::Format_BGR888);
  const double scale = 0.2;
  FrameRequest request{1, scale, scale, ResampleKernel::Lanczos3, QRect(40, 30, 200, 150)};
  PictureLevels levels;
  levels.SetPicture(picture, true);
  ASSERT_FALSE(levels.QuickToReach(levels.LevelFor(scale)));
  FrameCache cache;
  const QImage preview = Pixels(cache.Render(levels, request));
  EXPECT_TRUE(cache.IsPreview());
  QImage nearest(request.rect.size(), QImage::Format_ARGB32_Premultiplied);
  Resample(levels.Level(0), scale, scale, ResampleKernel::Nearest, request.rect, nearest.bits(),
           nearest.bytesPerLine());
  EXPECT_EQ(preview, nearest);

  cache.CompletePreview(levels);
  // A scroll right after the preview keeps nothing of it.
  request.rect.translate(0, 7);
  const QImage full = Pixels(cache.Render(levels, request));
  EXPECT_FALSE(cache.IsPreview());
  PictureLevels built;
  built.SetPicture(picture, true);
  built.Level(built.LevelFor(scale));
  FrameCache warm;
  EXPECT_EQ(full, Pixels(warm.Render(built, request)));
  EXPECT_FALSE(warm.IsPreview());
}

// How the fourth byte of a picture's pixels is taken.
struct HalvedAsReadCase {
  const char* name;
  QImage::Format format;
  bool useAlpha;
};

class HalvedAsReadTest : public ::testing::TestWithParam<HalvedAsReadCase> {};

// The reduced copy a zoom-out needs, one halving past the picture and read
// before it is built, gives the frames the built copy gives, the odd last
// row and column included, whether drawn afresh or in the strips of a
// scroll; and reading it builds nothing.
TEST_P(HalvedAsReadTest, FramesEqualFramesFromTheBuiltCopy) {
  const HalvedAsReadCase& c = GetParam();
  const QImage picture = NoiseWithFourthByte(1501, 1451, c.format);
  // At 50 % the copy is read pixel for pixel.
  for (const double scale : {0.37, 0.5})
  for (const ResampleKernel kernel : {ResampleKernel::Lanczos3, ResampleKernel::Linear}) {
    const int shownWidth = int(std::ceil(1501 * scale));
    const int shownHeight = int(std::ceil(1451 * scale));
    const QPoint steps[] = {
        {0, 0}, {-9, -31}, {0, 17}, {-(shownWidth - 150), -(shownHeight - 100)}};
    PictureLevels lazy;
    lazy.SetPicture(picture, c.useAlpha);
    ASSERT_FALSE(lazy.QuickToReach(lazy.LevelFor(scale)));
    PictureLevels built;
    built.SetPicture(picture, c.useAlpha);
    built.Level(built.LevelFor(scale));
    FrameCache cache;
    // The bottom right corner first.
    FrameRequest request{1, scale, scale, kernel,
                         QRect(shownWidth - 150, shownHeight - 100, 150, 100)};
    for (const QPoint& step : steps) {
      request.rect.translate(step);
      const QImage frame = Pixels(cache.Render(lazy, request));
      EXPECT_FALSE(cache.IsPreview());
      FrameCache warm;
      EXPECT_EQ(frame, Pixels(warm.Render(built, request)))
          << c.name << " scale " << scale << " kernel " << int(kernel) << " at "
          << request.rect.x() << "," << request.rect.y();
    }
    EXPECT_EQ(lazy.BuiltLevelUpTo(1), 0) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HalvedAsReadTest,
    ::testing::Values(HalvedAsReadCase{"24-bit", QImage::Format_BGR888, true},
                      HalvedAsReadCase{"32-bit, fourth byte ignored", QImage::Format_RGB32, false},
                      HalvedAsReadCase{"32-bit with alpha", QImage::Format_ARGB32_Premultiplied,
                                       true}));

// A zoom by a half, or a half of a half, shows the reduced copy's own
// pixels, whichever kernel: the frame is a copy, not a resampling.
TEST(FrameCache, ZoomByAPowerOfAHalfShowsTheReducedCopy) {
  const QImage picture = NoisePicture(411, 303, 12, QImage::Format_BGR888);
  PictureLevels levels;
  levels.SetPicture(picture, true);
  for (const ResampleKernel kernel : {ResampleKernel::Lanczos3, ResampleKernel::Linear})
    for (const auto& [scale, k] : {std::pair{0.5, 1}, std::pair{0.25, 2}}) {
      const QRect rect(7, 5, int(411 * scale) - 9, int(303 * scale) - 8);
      const QImage frame = Fresh(picture, {1, scale, scale, kernel, rect});
      const PixelSource& level = levels.Level(k);
      for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
          for (int c = 0; c < 4; ++c)
            ASSERT_EQ(frame.constScanLine(y)[x * 4 + c],
                      Channel(level, rect.x() + x, rect.y() + y, c))
                << "scale " << scale << " kernel " << int(kernel) << " at " << x << "," << y;
    }
}

#ifdef QV_WIDE_VECTORS
// The 256-bit loops give the pixels of the 128-bit ones, to the bit: frames
// enlarged, reduced from the picture and from its halved copies (their
// halving included), for every kind of picture and odd sizes that leave
// tails to the loops.
TEST(FrameCache, WideVectorsGiveThePlainPixels) {
  if (!HasWideVectors()) GTEST_SKIP() << "the processor has no 256-bit vectors";
  struct Case {
    const char* name;
    QImage::Format format;
  };
  const Case cases[] = {{"24-bit", QImage::Format_BGR888},
                        {"32-bit", QImage::Format_RGB32},
                        {"32-bit with alpha", QImage::Format_ARGB32_Premultiplied}};
  for (const Case& c : cases) {
    const QImage picture = NoiseWithFourthByte(413, 307, c.format);
    for (const ResampleKernel kernel : {ResampleKernel::Lanczos3, ResampleKernel::Linear})
      for (const double scale : {2.5, 1.25, 0.75, 0.5, 0.37, 0.2}) {
        const FrameRequest request{1, scale, scale, kernel,
                                   QRect(3, 1, int(413 * scale) - 5, int(307 * scale) - 2)};
        UsePlainVectorsOnly(true);
        const QImage plain = Fresh(picture, request);
        UsePlainVectorsOnly(false);
        EXPECT_EQ(Fresh(picture, request), plain)
            << c.name << " kernel " << int(kernel) << " scale " << scale;
      }
  }
}
#endif

TEST(FrameCache, ReductionFromHalvingsStaysCloseToDirectLanczos) {
  // A reduced copy must stand for the picture at the same place: a shift by
  // half a pixel would show on the slow gradients.
  const QImage picture = SmoothPicture(800, 600, QImage::Format_BGR888);
  for (const double scale : {0.5, 0.37, 0.25, 0.2, 0.09}) {
    const QRect rect(3, 5, int(800 * scale) - 6, int(600 * scale) - 10);
    FrameRequest request{1, scale, scale, ResampleKernel::Lanczos3, rect};
    const QImage viaLevels = Fresh(picture, request);
    QImage direct(rect.size(), QImage::Format_ARGB32_Premultiplied);
    PictureLevels levels;
    levels.SetPicture(picture, true);
    Resample(levels.Level(0), scale, scale, ResampleKernel::Lanczos3, rect, direct.bits(),
             direct.bytesPerLine());
    EXPECT_LE(MaxChannelDifference(viaLevels, direct), 6) << "scale " << scale;
  }
}


// Levels built ahead a few rows at a time, whether the building is left
// unfinished and a level is then asked for, or the building runs to the
// end, hold the same pixels as levels built at once; a new picture in the
// middle of the building starts it over from the new picture.
TEST(PictureLevels, LevelsBuiltAheadEqualLevelsBuiltAtOnce) {
  const QImage picture = NoisePicture(301, 203, 12, QImage::Format_BGR888);
  PictureLevels atOnce;
  atOnce.SetPicture(picture, true);
  const int last = atOnce.LevelFor(1.0 / 512);
  for (const int turns : {1, 3, 1000}) {
    PictureLevels ahead;
    ahead.SetPicture(NoisePicture(64, 64, 13, QImage::Format_RGB32), true);
    ahead.BuildAhead(40 * 20);
    ahead.SetPicture(picture, true);
    bool more = true;
    for (int i = 0; i < turns && more; ++i) more = ahead.BuildAhead(40 * 20);
    EXPECT_EQ(more, turns < 1000) << turns;
    for (int k = 1; k <= last; ++k) {
      const PixelSource& a = atOnce.Level(k);
      const PixelSource& b = ahead.Level(k);
      ASSERT_EQ(a.width, b.width);
      ASSERT_EQ(a.height, b.height);
      for (int y = 0; y < a.height; ++y)
        ASSERT_EQ(std::memcmp(a.Row(y), b.Row(y), size_t(a.width) * size_t(a.bytesPerPixel)), 0)
            << "level " << k << " row " << y << " after " << turns << " turns";
    }
  }
}

}  // namespace
}  // namespace iv
