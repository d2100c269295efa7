// Every reader on a small picture of each layout its format can store:
// the bitmap's format, its alpha channel and its pixels (b, g, r order).

#include <gtest/gtest.h>
#include <png.h>

#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>

#include "imageview/io/imageio.h"
#include "quadrant_picture.h"

namespace iv::test {
namespace {

// Bytes of a 16 x 16 GIF whose quadrants are palette entries 0..3
// (red, green, blue, white).
const unsigned char kQuadrantGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x10, 0x00, 0xf1, 0x00, 0x00, 0xff,
    0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x00, 0x02, 0x2a, 0x84, 0x6f, 0xa1, 0xab, 0x88,
    0xcc, 0xdc, 0x81, 0x4b, 0x26, 0x1a, 0x2c, 0xc0, 0xd9, 0x72, 0xfd, 0x79, 0x98, 0x40,
    0x96, 0xe4, 0x80, 0xa6, 0xa8, 0x69, 0xaa, 0x2a, 0x5b, 0xba, 0x29, 0x7c, 0xca, 0x03,
    0x2d, 0xd8, 0x37, 0xad, 0xe3, 0x3d, 0x6f, 0x2b, 0x00, 0x00, 0x3b};

using Writer = std::function<bool(const QString& path)>;

// These narrow Qt's int channels, each 0..255, to the bytes the raw row writers store.
uint8_t Red(QRgb c) { return static_cast<uint8_t>(qRed(c)); }
uint8_t Green(QRgb c) { return static_cast<uint8_t>(qGreen(c)); }
uint8_t Blue(QRgb c) { return static_cast<uint8_t>(qBlue(c)); }
uint8_t Alpha(QRgb c) { return static_cast<uint8_t>(qAlpha(c)); }

// bytesPerPixelTimes8 is bits per pixel, and a row's bytes round up: 5 pixels at 4 bits take (20 +
// 7) / 8 = 3 bytes.
Writer Png(int colorType, int bitDepth, int bytesPerPixelTimes8,
           std::function<void(uint8_t*, int, int)> put, bool interlaced = false,
           std::vector<uint8_t> palette = {}, std::vector<uint8_t> transparent = {}) {
  // Everything is captured by value, because the writer runs after Png has returned.
  return [=](const QString& path) {
    PngFixture fixture;
    fixture.width = fixture.height = kSide;
    fixture.colorType = colorType;
    fixture.bitDepth = bitDepth;
    fixture.interlaced = interlaced;
    fixture.rows = QuadrantRows((kSide * bytesPerPixelTimes8 + 7) / 8, put);
    fixture.palette = palette;
    fixture.transparent = transparent;
    return WritePng(path, fixture);
  };
}

// Samples are stored red, green, blue at 3 * x.
void PutRgb(uint8_t* row, int x, int q) {
  row[3 * x] = Red(kColours[q]);
  row[3 * x + 1] = Green(kColours[q]);
  row[3 * x + 2] = Blue(kColours[q]);
}
void PutRgba(uint8_t* row, int x, int q) {
  const QRgb c = kAlphaColours[q];
  row[4 * x] = Red(c);
  row[4 * x + 1] = Green(c);
  row[4 * x + 2] = Blue(c);
  row[4 * x + 3] = Alpha(c);
}
// 16-bit samples whose low bytes are noise: cutting to 8 bits keeps the high byte.
void PutRgb16(uint8_t* row, int x, int q) {
  const uint8_t high[3] = {Red(kColours[q]), Green(kColours[q]), Blue(kColours[q])};
  for (int c = 0; c < 3; ++c) {
    row[6 * x + 2 * c] = high[c];
    // The low byte differs per channel, so a reader that rounded with the low byte instead of
    // keeping the high byte would give values off by one.
    row[6 * x + 2 * c + 1] = static_cast<uint8_t>(0x5A + c);
  }
}
void PutGray8(uint8_t* row, int x, int q) { row[x] = Red(kGrays[q]); }
// Dividing by 17 maps 0..255 onto 0..15; an even x fills the high nibble and an odd x the low one,
// so x = 3 with gray 255 puts 15 in the low nibble of row[1].
void PutGray4(uint8_t* row, int x, int q) {
  row[x / 2] |= static_cast<uint8_t>((Red(kGrays[q]) / 17) << (x % 2 ? 0 : 4));
}
// Only non-black pixels set a bit, first pixel in the top bit: x = 10 sets 0x80 >> 2 = 0x20 in
// row[1].
void PutGray1(uint8_t* row, int x, int q) {
  if (Red(kBlackWhite[q]) != 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}
// Gray comes from kGrays and alpha from kAlphaColours, the pairing WithAlphaOf(kGrays) expects.
void PutGrayAlpha(uint8_t* row, int x, int q) {
  row[2 * x] = Red(kGrays[q]);
  row[2 * x + 1] = Alpha(kAlphaColours[q]);
}
// Quadrant q is written as palette index q.
void PutIndex(uint8_t* row, int x, int q) { row[x] = static_cast<uint8_t>(q); }

// Four RGB triples, one per index written by PutIndex; the palette cases compare them against
// kColours.
const std::vector<uint8_t> kPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
// One alpha per palette entry; PngPaletteTransparent compares the result against kAlphaColours.
const std::vector<uint8_t> kPaletteAlpha = {255, 128, 64, 255};

// components selects gray (1), RGB (3) or otherwise four-channel CMYK.
Writer Jpeg(int components, bool progressive = false) {
  return [=](const QString& path) {
    JpegFixture fixture;
    fixture.width = fixture.height = kSide;
    fixture.components = components;
    fixture.progressive = progressive;
    // Capturing by reference is enough here, since QuadrantRows runs the lambda before this call
    // returns.
    fixture.rows = QuadrantRows(kSide * components, [&](uint8_t* row, int x, int q) {
      if (components == 1) {
        row[x] = Red(kGrays[q]);
      } else if (components == 3) {
        PutRgb(row, x, q);
      } else {  // inverted CMYK, no black ink
        row[4 * x] = Red(kColours[q]);
        row[4 * x + 1] = Green(kColours[q]);
        row[4 * x + 2] = Blue(kColours[q]);
        row[4 * x + 3] = 255;
      }
    });
    return WriteJpeg(path, fixture);
  };
}

// Components 1 and 2 are gray and 3 and 4 are colour, alpha always last: with 2, p[0] is gray and
// p[1] alpha.
Writer Jpeg2000(int components, bool jp2Container) {
  return [=](const QString& path) {
    Jpeg2000Fixture fixture;
    fixture.width = fixture.height = kSide;
    fixture.components = components;
    fixture.jp2Container = jp2Container;
    const bool gray = components <= 2;
    const bool alpha = components == 2 || components == 4;
    fixture.rows = QuadrantRows(kSide * components, [&](uint8_t* row, int x, int q) {
      uint8_t* p = row + x * components;
      const QRgb c = gray ? kGrays[q] : kColours[q];
      p[0] = Red(c);
      if (!gray) {
        p[1] = Green(c);
        p[2] = Blue(c);
      }
      if (alpha) p[components - 1] = Alpha(kAlphaColours[q]);
    });
    return WriteJpeg2000(path, fixture);
  };
}

// A quality of -1 keeps the writer's default; only the WebP case passes 100.
Writer Qt(const Quad& colours, QImage::Format format, const char* qtFormat, int quality = -1) {
  return [=](const QString& path) {
    QImageWriter writer(path, qtFormat);
    writer.setQuality(quality);
    return writer.write(QuadrantImage(colours, format));
  };
}

// A 1-bit BMP whose two colours are not black and white.
bool WriteTwoColourBmp(const QString& path) {
  QImage image(kSide, kSide, QImage::Format_Mono);
  // Index 0 is kColours[0] and index 1 kColours[2], so the reader must keep this palette and
  // cannot load the picture as 1-bit gray.
  image.setColorTable({kColours[0], kColours[2]});
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) image.setPixel(x, y, QuadrantOf(x, y) % 3 == 0 ? 0 : 1);
  return image.save(path, "bmp");
}

// Only the pointer is copied, so data must outlive the writer; it is used with a static array.
Writer Bytes(const unsigned char* data, size_t size) {
  return [=](const QString& path) {
    return WriteBytes(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  };
}

// Colours with alpha, each channel made opaque where the file keeps no alpha.
Quad WithAlphaOf(const Quad& colours) {
  // Colour comes from colours and alpha from kAlphaColours, quadrant by quadrant.
  Quad result{};
  for (int q = 0; q < 4; ++q)
    result[q] =
        qRgba(qRed(colours[q]), qGreen(colours[q]), qBlue(colours[q]), qAlpha(kAlphaColours[q]));
  return result;
}

// One file to write and what LoadPictureFile must make of it.
struct GoodCase {
  const char* name;
  const char* fileName;
  Writer write;
  TIVPixelFormat format;
  Quad expected;  // alpha compared only when the picture has an alpha channel
  bool alpha = false;
  // Largest allowed difference per channel: 0 for lossless formats, 4 for JPEG, 8 for WebP and 1
  // for TIFF with alpha.
  int tolerance = 0;
  int paletteUsed = 0;  // compared when not 0
};

// Lets gtest print a failing parameter by its name instead of the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoodCase> GoodCases() {
  using F = TIVPixelFormat;
  const Quad alphaColours = kAlphaColours;
  const Quad grayAlpha = WithAlphaOf(kGrays);
  // Any case with alpha, whether RGBA, gray with alpha or a palette with transparency, expects
  // iv24RGB plus an alpha channel, and 16-bit PNG is cut to iv24RGB; only opaque palettes keep
  // iv8p, and 1-bit gray stays iv1g.
  return {
      {"PngRgb", "rgb.png", Png(PNG_COLOR_TYPE_RGB, 8, 24, PutRgb), F::iv24RGB, kColours},
      {"PngRgbInterlaced", "rgbi.png", Png(PNG_COLOR_TYPE_RGB, 8, 24, PutRgb, true), F::iv24RGB,
       kColours},
      {"PngRgb16", "rgb16.png", Png(PNG_COLOR_TYPE_RGB, 16, 48, PutRgb16), F::iv24RGB, kColours},
      {"PngRgba", "rgba.png", Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 32, PutRgba), F::iv24RGB,
       alphaColours, true},
      {"PngRgbaInterlaced", "rgbai.png", Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 32, PutRgba, true),
       F::iv24RGB, alphaColours, true},
      {"PngGray8", "gray8.png", Png(PNG_COLOR_TYPE_GRAY, 8, 8, PutGray8), F::iv8g, kGrays},
      {"PngGray4", "gray4.png", Png(PNG_COLOR_TYPE_GRAY, 4, 4, PutGray4), F::iv8g, kGrays},
      {"PngGray1", "gray1.png", Png(PNG_COLOR_TYPE_GRAY, 1, 1, PutGray1), F::iv1g, kBlackWhite},
      {"PngGrayAlpha", "grayalpha.png", Png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 16, PutGrayAlpha),
       F::iv24RGB, grayAlpha, true},
      {"PngPalette", "palette.png", Png(PNG_COLOR_TYPE_PALETTE, 8, 8, PutIndex, false, kPalette),
       F::iv8p, kColours, false, 0, 4},
      {"PngPaletteTransparent", "palettetrns.png",
       Png(PNG_COLOR_TYPE_PALETTE, 8, 8, PutIndex, true, kPalette, kPaletteAlpha), F::iv24RGB,
       alphaColours, true},
      {"PngUpperCaseExtension", "UPPER.PNG", Png(PNG_COLOR_TYPE_RGB, 8, 24, PutRgb), F::iv24RGB,
       kColours},
      {"JpegRgb", "rgb.jpg", Jpeg(3), F::iv24RGB, kColours, false, 4},
      {"JpegGray", "gray.jpeg", Jpeg(1), F::iv8g, kGrays, false, 4},
      {"JpegCmyk", "cmyk.jpe", Jpeg(4), F::iv24RGB, kColours, false, 4},
      {"JpegProgressive", "progressive.JFIF", Jpeg(3, true), F::iv24RGB, kColours, false, 4},
      {"Jp2Rgb", "rgb.jp2", Jpeg2000(3, true), F::iv24RGB, kColours},
      {"Jp2Rgba", "rgba.jp2", Jpeg2000(4, true), F::iv24RGB, alphaColours, true},
      {"J2kGray", "gray.j2k", Jpeg2000(1, false), F::iv8g, kGrays},
      {"JpcGrayAlpha", "grayalpha.jpc", Jpeg2000(2, false), F::iv24RGB, grayAlpha, true},
      {"BmpRgb", "rgb.bmp", Qt(kColours, QImage::Format_RGB32, "bmp"), F::iv24RGB, kColours},
      {"BmpMono", "mono.bmp", Qt(kBlackWhite, QImage::Format_Mono, "bmp"), F::iv1g, kBlackWhite},
      {"BmpIndexed", "indexed.bmp", Qt(kColours, QImage::Format_Indexed8, "bmp"), F::iv8p,
       kColours},
      {"BmpTwoColours",
       "twocolours.bmp",
       WriteTwoColourBmp,
       F::iv8p,
       {kColours[0], kColours[2], kColours[2], kColours[0]}},
      {"TiffGray", "gray.tiff", Qt(kGrays, QImage::Format_Grayscale8, "tiff"), F::iv8g, kGrays},
      {"TiffRgb", "rgb.tif", Qt(kColours, QImage::Format_RGB32, "tiff"), F::iv24RGB, kColours},
      {"TiffRgba", "rgba.tiff", Qt(kAlphaColours, QImage::Format_ARGB32, "tiff"), F::iv24RGB,
       alphaColours, true, 1},
      {"Ppm", "rgb.ppm", Qt(kColours, QImage::Format_RGB32, "ppm"), F::iv24RGB, kColours},
      {"Pnm", "rgb.pnm", Qt(kColours, QImage::Format_RGB32, "ppm"), F::iv24RGB, kColours},
      {"Pgm", "gray.pgm", Qt(kGrays, QImage::Format_Grayscale8, "pgm"), F::iv8g, kGrays},
      {"Pbm", "mono.pbm", Qt(kBlackWhite, QImage::Format_Mono, "pbm"), F::iv1g, kBlackWhite},
      {"Gif", "quadrants.gif", Bytes(kQuadrantGif, sizeof kQuadrantGif), F::iv24RGB, kColours},
      {"WebpWithAlpha", "rgba.webp", Qt(kAlphaColours, QImage::Format_ARGB32, "webp", 100),
       F::iv24RGB, alphaColours, true, 8},
  };
}

// Each case gets its own temporary directory, removed when the test ends.
class LoaderTest : public ::testing::TestWithParam<GoodCase> {
 protected:
  QTemporaryDir dir;
};

TEST_P(LoaderTest, ReadsFormatAlphaAndPixels) {
  const GoodCase& c = GetParam();
  const QString path = dir.filePath(QString::fromLatin1(c.fileName));
  ASSERT_TRUE(c.write(path)) << "fixture not written";

  TIVBitmap bitmap;
  FillWitness(bitmap);
  ASSERT_TRUE(LoadPictureFile(path, bitmap));
  ASSERT_EQ(bitmap.Width(), kSide);
  ASSERT_EQ(bitmap.Height(), kSide);
  EXPECT_EQ(bitmap.PixelFormat(), c.format);
  // Asserted, not expected, so AlphaChannel() below is reached only when the presence of alpha
  // matches.
  ASSERT_EQ(bitmap.HasAlphaChannel(), c.alpha);
  if (c.alpha) {
    // The alpha in these cases is not opaque everywhere, so fFull must be false.
    EXPECT_FALSE(bitmap.AlphaChannel()->fFull);
  }
  if (c.paletteUsed != 0) {
    EXPECT_EQ(bitmap.fPaletteUsed, c.paletteUsed);
  }

  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const QRgb want = c.expected[QuadrantOf(x, y)];
      const QRgb got = BitmapPixel(bitmap, x, y);
      // With no alpha channel, the expected alpha is 255 whatever want holds, so every pixel of
      // JpegRgb must read as opaque.
      const int channels[][2] = {{qRed(got), qRed(want)},
                                 {qGreen(got), qGreen(want)},
                                 {qBlue(got), qBlue(want)},
                                 {qAlpha(got), c.alpha ? qAlpha(want) : 255}};
      // ASSERT stops at the first bad pixel, so one fault gives one message instead of one for
      // each pixel.
      for (const auto& [have, expect] : channels)
        ASSERT_LE(std::abs(have - expect), c.tolerance)
            << "pixel " << x << "," << y << " got " << std::hex << got << " want " << want;
    }
  }
}

// The parameter's name becomes the test's suffix, as in
// Formats/LoaderTest.ReadsFormatAlphaAndPixels/PngRgb.
INSTANTIATE_TEST_SUITE_P(Formats, LoaderTest, ::testing::ValuesIn(GoodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A platform-held bitmap keeps its storage and takes the picture as well.
TEST(LoaderLocation, PlatformHeldBitmapStaysPlatformHeld) {
  QTemporaryDir dir;
  const QString path = dir.filePath("rgba.png");
  ASSERT_TRUE(Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 32, PutRgba)(path));
  TIVBitmap bitmap;
  // The bitmap is moved to ivTBitmap storage before the load, which must keep it there.
  bitmap.SetLocation(TIVLocation::ivTBitmap);
  ASSERT_TRUE(LoadPictureFile(path, bitmap));
  EXPECT_EQ(bitmap.Location(), TIVLocation::ivTBitmap);
  EXPECT_EQ(bitmap.PixelFormat(), TIVPixelFormat::iv24RGB);
  EXPECT_EQ(BitmapPixel(bitmap, 12, 12), kAlphaColours[3]);
}

// A picture loaded over one with an alpha channel and display settings
// starts clean.
TEST(LoaderReplace, OpaquePictureDropsEarlierAlphaAndDisplaySettings) {
  QTemporaryDir dir;
  const QString withAlpha = dir.filePath("a.png"), opaque = dir.filePath("b.png");
  ASSERT_TRUE(Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 32, PutRgba)(withAlpha));
  ASSERT_TRUE(Png(PNG_COLOR_TYPE_RGB, 8, 24, PutRgb)(opaque));
  TIVBitmap bitmap;
  ASSERT_TRUE(LoadPictureFile(withAlpha, bitmap));
  // These settings are changed only after the first load, so the second load alone must clear
  // them.
  bitmap.fContrast = 30;
  bitmap.fWhiteValue = 100.0;
  ASSERT_TRUE(LoadPictureFile(opaque, bitmap));  // same size and format
  EXPECT_FALSE(bitmap.HasAlphaChannel());
  EXPECT_EQ(bitmap.fContrast, 0);
  EXPECT_EQ(bitmap.fWhiteValue, 0.0);
  EXPECT_EQ(BitmapPixel(bitmap, 4, 12), kColours[2]);
}

// An SVG is drawn a band of rows at a time: the bands join into the same
// picture a whole drawing gives, edges and transparency included.
TEST(LoaderSvg, BandsJoinIntoTheWholeDrawing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("bands.svg");
  // A thin strip and a stroked border give sharp edges, so a seam between bands that shifted or
  // cut a row would show in the comparison.
  ASSERT_TRUE(WriteBytes(path, "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='900'>"
                               "<circle cx='500' cy='450' r='400' fill='#3080c0'/>"
                               "<rect x='100' y='255' width='700' height='3' fill='red'/>"
                               "<rect x='0' y='0' width='1000' height='900' fill='none' "
                               "stroke='black' stroke-width='7'/></svg>"));
  QImageReader reader(path, "svg");
  // Qt's own renderer draws the whole picture at once, and ARGB32 gives pixel() values without
  // premultiplied colour, in the form BitmapPixel is compared against.
  const QImage whole = reader.read().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(whole.size(), QSize(1000, 900));

  TIVBitmap bitmap;
  ASSERT_TRUE(LoadPictureFile(path, bitmap));
  ASSERT_EQ(bitmap.PixelFormat(), TIVPixelFormat::iv24RGB);
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) {
      const QRgb want = whole.pixel(x, y);
      const QRgb got = BitmapPixel(bitmap, x, y);
      // Alpha must always match, but colour is compared only where the pixel is not fully
      // transparent.
      ASSERT_TRUE(qAlpha(got) == qAlpha(want) && (qAlpha(want) == 0 || got == want))
          << "pixel " << x << "," << y << " got " << std::hex << got << " want " << want;
    }
}

// A few bytes may declare a picture that the view could not show within
// any cap (its 32-bit copy and reduced copies beside it): refused before a
// band is drawn, the bitmap untouched.
TEST(LoaderSvg, DeclaredSizeBeyondWhatCanBeShownIsRefusedUndrawn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("huge.svg");
  ASSERT_TRUE(WriteBytes(path, "<svg xmlns='http://www.w3.org/2000/svg' width='20000' "
                               "height='20000'><rect width='9' height='9'/></svg>"));
  TIVBitmap bitmap;
  // A 3 x 2 bitmap before the load lets the size checks show that the refusal left it untouched.
  bitmap.Allocate(3, 2, TIVPixelFormat::iv24RGB);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LoadPictureFile(path, bitmap));
  // The time limit catches a loader that would draw the 20000 x 20000 picture before refusing it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
}

}  // namespace
}  // namespace iv::test
