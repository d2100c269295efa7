/*
 * Tests for TIVBitmap and for the row-length rule CalcRowLength that its allocation uses. Each
 * test builds its own bitmap, allocates or adopts pixels, and checks size, format, row length,
 * alignment, palette, alpha channel and pixels. Pixels are read directly through GetScanLine or
 * through ToQImage. Two locations behave differently: ivTBitmap keeps 32-bit alignment and takes
 * fewer formats, converting or refusing the rest, while ivMemory takes them as given. ContentStamp
 * is checked to change on each step that may rewrite the pixels.
 */
#include "imageview/model/ivbitmap.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace iv {
namespace {

// Widths near the int32 maximum drive the row-length product past 32 bits.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

TEST(CalcRowLength, MatchesTheRowRule) {
  struct Case {
    int32_t width, bits, alignment;
    int64_t expected;
  };
  // Each case is width, bits per pixel, alignment in bits and the row length in bytes. The bits
  // are rounded up to the alignment: 10 x 24 = 240 bits becomes 256 bits = 32 bytes at 32, but 30
  // bytes at 8. 600 one-bit pixels become 608 bits = 76 bytes.
  const Case cases[] = {
      {10, 1, 32, 4},   {33, 1, 32, 8},  {10, 24, 32, 32}, {10, 24, 8, 30}, {3, 8, 32, 4},
      {5, 1, 8, 1},     {10, 1, 8, 2},   {0, 24, 32, 0},   {1, 24, 32, 4},  {1, 1, 32, 4},
      {8, 1, 8, 1},     {600, 1, 32, 76}, {600, 8, 32, 600},
      // The product keeps its low 32 bits; the 32-bit result is widened with its sign.
      {kMaxInt, 24, 32, 0},             {kMaxInt, 24, 8, -2},
      {0x10000001, 16, 32, 4},          {100000000, 48, 32, 63129088},
      {kMaxInt, 1, 32, 268435456},      {-5, 8, 8, -4},
      // Alignments that hold no whole byte give empty rows instead of dividing by zero.
      {10, 24, 0, 0},   {10, 24, -8, 0}, {10, 24, 4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CalcRowLength(c.width, c.bits, c.alignment), c.expected)
        << c.width << " x " << c.bits << " bits, alignment " << c.alignment;
}

TEST(TIVBitmapAllocate, GivesSizeFormatAndRowLength) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(10, 2, TIVPixelFormat::iv24RGB));
  EXPECT_EQ(b.Width(), 10);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.RowLen(), 32);
  // 10 x 3 = 30 bytes padded to 32, times 2 rows.
  EXPECT_EQ(b.ImageSize(), 64);
  EXPECT_EQ(b.GetScanLine(1) - b.GetScanLine(0), 32);
  // Rows outside 0..height-1 give nullptr, not a pointer past the buffer.
  EXPECT_EQ(b.GetScanLine(2), nullptr);
  EXPECT_EQ(b.GetScanLine(-1), nullptr);
  EXPECT_EQ(b.PaletteLen(), 0);
  EXPECT_FALSE(b.HasAlphaChannel());

  ASSERT_TRUE(b.Allocate(3, 1, TIVPixelFormat::iv8p));
  // An indexed picture gets a 256-entry palette, and its 3 bytes per row pad to 4.
  EXPECT_EQ(b.PaletteLen(), 256);
  EXPECT_EQ(b.RowLen(), 4);
}

TEST(TIVBitmapAllocate, RefusesAndLeavesTheBitmapEmpty) {
  struct Case {
    TIVLocation location;
    int32_t width, height;
    TIVPixelFormat format;
  };
  // Each case is a location and a request that Allocate must refuse. The platform-held location
  // refuses the float, CMYK, 48-bit and CIELab formats. In the 0x40000000 x 32 bits case the
  // product is 2^35, whose low 32 bits are 0.
  const Case cases[] = {
      {TIVLocation::ivMemory, 0, 5, TIVPixelFormat::iv24RGB},
      {TIVLocation::ivMemory, 5, 0, TIVPixelFormat::iv24RGB},
      {TIVLocation::ivMemory, -3, 5, TIVPixelFormat::iv8g},
      {TIVLocation::ivMemory, 5, -1, TIVPixelFormat::iv8g},
      {TIVLocation::ivMemory, 5, 5, TIVPixelFormat::ivnull},
      {TIVLocation::ivTBitmap, 5, 5, TIVPixelFormat::iv32f},
      {TIVLocation::ivTBitmap, 5, 5, TIVPixelFormat::ivCMYK},
      {TIVLocation::ivTBitmap, 5, 5, TIVPixelFormat::iv48RGB},
      {TIVLocation::ivTBitmap, 5, 5, TIVPixelFormat::ivCIELab},
      // More bytes than the machine has.
      {TIVLocation::ivMemory, kMaxInt, kMaxInt, TIVPixelFormat::iv24RGB},
      {TIVLocation::ivTBitmap, 1 << 20, 1 << 20, TIVPixelFormat::iv32RGB},
      // A row length whose 32-bit product wrapped cannot hold its pixels.
      {TIVLocation::ivMemory, 0x40000000, 1, TIVPixelFormat::iv32RGB},
      {TIVLocation::ivMemory, kMaxInt, 1, TIVPixelFormat::iv24RGB},
  };
  for (const Case& c : cases) {
    TIVBitmap b;
    b.SetLocation(c.location);
    // A valid picture with an alpha channel comes first, so a refusal must clear the earlier
    // state, not merely keep an empty one.
    ASSERT_TRUE(b.Allocate(4, 4, TIVPixelFormat::iv8g));
    b.AlphaChannel();
    EXPECT_FALSE(b.Allocate(c.width, c.height, c.format)) << c.width << " x " << c.height;
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Bits(), nullptr);
    EXPECT_EQ(b.GetScanLine(0), nullptr);
    EXPECT_FALSE(b.HasAlphaChannel());
  }
}

TEST(TIVBitmapAllocate, PlatformHeldBitmapHoldsSixteenBitGrayAsEightBit) {
  TIVBitmap b;
  b.SetLocation(TIVLocation::ivTBitmap);
  // The platform-held bitmap stores 16-bit gray as 8-bit, so 10 bytes pad to 12. In memory the 20
  // bytes are already a multiple of 4.
  ASSERT_TRUE(b.Allocate(10, 3, TIVPixelFormat::iv16g));
  EXPECT_EQ(b.PixelFormat(), TIVPixelFormat::iv8g);
  EXPECT_EQ(b.RowLen(), 12);

  TIVBitmap memory;
  ASSERT_TRUE(memory.Allocate(10, 3, TIVPixelFormat::iv16g));
  EXPECT_EQ(memory.PixelFormat(), TIVPixelFormat::iv16g);
  EXPECT_EQ(memory.RowLen(), 20);
}

TEST(TIVBitmapAllocate, SameSizeAndFormatChangesNothing) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(6, 4, TIVPixelFormat::iv24RGB));
  b.GetScanLine(2)[5] = 77;
  b.AlphaChannel();
  const uint8_t* rows = b.Bits();
  // The same size and format keep the buffer, its pixels and the alpha channel.
  ASSERT_TRUE(b.Allocate(6, 4, TIVPixelFormat::iv24RGB));
  EXPECT_EQ(b.Bits(), rows);
  EXPECT_EQ(b.GetScanLine(2)[5], 77);
  EXPECT_TRUE(b.HasAlphaChannel());

  // Another height reallocates, and the alpha channel goes.
  ASSERT_TRUE(b.Allocate(6, 5, TIVPixelFormat::iv24RGB));
  EXPECT_FALSE(b.HasAlphaChannel());
}

TEST(TIVBitmapAlignment, MemoryBitmapIsRebuiltWithItsPixels) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(10, 2, TIVPixelFormat::iv24RGB));
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 30; ++i) b.GetScanLine(y)[i] = static_cast<uint8_t>(y * 100 + i);
  // A memory bitmap is rebuilt with 30-byte rows, and each row's pixels are copied across.
  b.SetBitAlignment(8);
  EXPECT_EQ(b.BitAlignment(), 8);
  EXPECT_EQ(b.RowLen(), 30);
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 30; ++i) ASSERT_EQ(b.GetScanLine(y)[i], y * 100 + i);

  // Alignments that do not hold whole bytes are not taken.
  b.SetBitAlignment(4);
  b.SetBitAlignment(0);
  EXPECT_EQ(b.BitAlignment(), 8);
  EXPECT_EQ(b.RowLen(), 30);
}

TEST(TIVBitmapAlignment, PlatformHeldBitmapKeeps32AndReallocatesNextTime) {
  TIVBitmap b;
  b.SetLocation(TIVLocation::ivTBitmap);
  ASSERT_TRUE(b.Allocate(10, 2, TIVPixelFormat::iv24RGB));
  b.AlphaChannel();
  b.SetBitAlignment(8);
  // The platform-held bitmap keeps 32-bit alignment, its buffer and its alpha channel.
  EXPECT_EQ(b.BitAlignment(), 32);
  EXPECT_EQ(b.RowLen(), 32);
  EXPECT_TRUE(b.HasAlphaChannel());
  // The same size and format now reallocate: the alpha channel is gone.
  ASSERT_TRUE(b.Allocate(10, 2, TIVPixelFormat::iv24RGB));
  EXPECT_FALSE(b.HasAlphaChannel());
  EXPECT_EQ(b.RowLen(), 32);
}

TEST(TIVBitmapAlpha, CreatedOpaqueInMemoryWithThePictureSize) {
  for (TIVLocation location : {TIVLocation::ivMemory, TIVLocation::ivTBitmap}) {
    TIVBitmap b;
    b.SetLocation(location);
    ASSERT_TRUE(b.Allocate(5, 3, TIVPixelFormat::iv24RGB));
    EXPECT_FALSE(b.HasAlphaChannel());
    // The alpha channel is made on first call and the same object is returned after. It is an
    // 8-bit gray picture in memory, even under a platform-held parent. Its 5 bytes per row pad to
    // 8, and every value is 255 with fFull set.
    TIVBitmap* alpha = b.AlphaChannel();
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.AlphaChannel(), alpha);
    EXPECT_EQ(alpha->PixelFormat(), TIVPixelFormat::iv8g);
    EXPECT_EQ(alpha->Width(), 5);
    EXPECT_EQ(alpha->Height(), 3);
    EXPECT_EQ(alpha->BitAlignment(), 32);
    EXPECT_EQ(alpha->RowLen(), 8);
    EXPECT_EQ(alpha->Location(), TIVLocation::ivMemory);
    EXPECT_TRUE(alpha->fFull);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(alpha->GetScanLine(y)[x], 255);
    b.RemoveAlphaChannel();
    EXPECT_FALSE(b.HasAlphaChannel());
  }
}

TEST(TIVBitmapPalette, IndexedPictureAlwaysKeepsAWholeTable) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(3, 1, TIVPixelFormat::iv8p));
  // An indexed picture keeps 256 entries: two given entries are padded with zero entries.
  b.SetPalette({{1, 2, 3}, {4, 5, 6}});
  ASSERT_EQ(b.PaletteLen(), 256);
  EXPECT_EQ(b.Palette()[1], (TRGB{4, 5, 6}));
  EXPECT_EQ(b.Palette()[255], TRGB{});

  // 300 entries are cut to 256.
  b.SetPalette(std::vector<TRGB>(300, TRGB{9, 9, 9}));
  EXPECT_EQ(b.PaletteLen(), 256);

  TIVBitmap gray;
  ASSERT_TRUE(gray.Allocate(3, 1, TIVPixelFormat::iv8g));
  // A non-indexed picture keeps the palette's own length, including 0.
  gray.SetPalette({{1, 2, 3}});
  EXPECT_EQ(gray.PaletteLen(), 1);
  gray.SetPalette({});
  EXPECT_EQ(gray.PaletteLen(), 0);
}

// Every format filled with one colour reads back as that colour (its gray
// level for the gray formats).
TEST(TIVBitmapPixels, FillReadsBackThroughToQImageInEveryFormat) {
  // The colour's gray level is 135. qGray weighs red, green and blue by 11, 16 and 5 over 32:
  // (2200 + 1920 + 200) / 32 = 135.
  const QRgb colour = qRgb(200, 120, 40);
  const int gray = qGray(colour);
  struct Case {
    TIVPixelFormat format;
    QRgb expected;
    int tolerance;
  };
  // Each case is a format, the colour read back and a tolerance per channel for the formats that
  // convert through float, CMYK or CIELab.
  const Case cases[] = {
      {TIVPixelFormat::iv1g, qRgb(255, 255, 255), 0},  // gray 135: a set (white) bit
      {TIVPixelFormat::iv8g, qRgb(gray, gray, gray), 0},
      {TIVPixelFormat::iv16g, qRgb(gray, gray, gray), 0},
      {TIVPixelFormat::iv24RGB, colour, 0},
      {TIVPixelFormat::iv32RGB, colour, 0},
      {TIVPixelFormat::iv32f, qRgb(gray, gray, gray), 1},
      {TIVPixelFormat::ivCMYK, colour, 1},
      {TIVPixelFormat::iv48RGB, colour, 0},
      {TIVPixelFormat::ivCIELab, colour, 3},
  };
  ASSERT_EQ(gray, 135);
  for (const Case& c : cases) {
    TIVBitmap b;
    // 13 pixels wide, so one-bit rows end inside a byte. The points checked are both corners and
    // an inner pixel.
    ASSERT_TRUE(b.Allocate(13, 3, c.format));
    b.Fill(colour);
    const QImage image = b.ToQImage();
    ASSERT_EQ(image.size(), QSize(13, 3));
    for (QPoint p : {QPoint(0, 0), QPoint(12, 2), QPoint(7, 1)}) {
      const QRgb got = image.pixel(p);
      EXPECT_NEAR(qRed(got), qRed(c.expected), c.tolerance) << int(c.format);
      EXPECT_NEAR(qGreen(got), qGreen(c.expected), c.tolerance) << int(c.format);
      EXPECT_NEAR(qBlue(got), qBlue(c.expected), c.tolerance) << int(c.format);
    }
  }
}

TEST(TIVBitmapPixels, IndexedFillTakesTheNearestEntry) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(4, 2, TIVPixelFormat::iv8p));
  // Every other entry is black, so entry 17 is plainly nearest to 198, 121, 42.
  std::vector<TRGB> palette(256, TRGB{0, 0, 0});
  palette[17] = TRGB{40, 120, 200};  // b, g, r
  b.SetPalette(palette);
  b.Fill(qRgb(198, 121, 42));
  EXPECT_EQ(b.GetScanLine(1)[3], 17);
  // The pixel reads back as the palette entry, not as the fill colour.
  EXPECT_EQ(b.ToQImage().pixel(3, 1), qRgb(200, 120, 40));
}

TEST(TIVBitmapToQImage, WrapsHeldFormatsWithoutCopying) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(3, 2, TIVPixelFormat::iv24RGB));
  uint8_t* row = b.GetScanLine(1);
  row[3] = 10;  // pixel 1: b, g, r
  row[4] = 20;
  row[5] = 30;
  const QImage image = b.ToQImage();
  EXPECT_EQ(image.constBits(), b.Bits());
  // 3 pixels x 3 bytes = 9, padded to 12. The ToQImage result uses the bitmap's own buffer.
  EXPECT_EQ(image.bytesPerLine(), 12);
  EXPECT_EQ(image.pixel(1, 1), qRgb(30, 20, 10));

  TIVBitmap rgba;
  ASSERT_TRUE(rgba.Allocate(2, 1, TIVPixelFormat::iv32RGB));
  // Two pixels stored as b, g, r, a.
  const uint8_t px[8] = {1, 2, 3, 255, 4, 5, 6, 128};
  std::memcpy(rgba.GetScanLine(0), px, 8);
  const QImage rgbaImage = rgba.ToQImage();
  EXPECT_EQ(rgbaImage.constBits(), rgba.Bits());
  EXPECT_EQ(rgbaImage.pixel(0, 0), qRgba(3, 2, 1, 255));
  EXPECT_EQ(rgbaImage.pixel(1, 0), qRgba(6, 5, 4, 128));

  TIVBitmap mono;
  ASSERT_TRUE(mono.Allocate(10, 1, TIVPixelFormat::iv1g));
  // Bits run from the high bit, and a set bit reads white. Pixel 9 is bit 0x40 of byte 1.
  mono.GetScanLine(0)[0] = 0x80;  // pixel 0 set
  mono.GetScanLine(0)[1] = 0x40;  // pixel 9 set
  const QImage monoImage = mono.ToQImage();
  EXPECT_EQ(monoImage.constBits(), mono.Bits());
  EXPECT_EQ(monoImage.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(monoImage.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(monoImage.pixel(9, 0), qRgb(255, 255, 255));
}

TEST(TIVBitmapToQImage, CopiesRowsThatAreNotFourByteAligned) {
  TIVBitmap b;
  b.SetBitAlignment(8);
  ASSERT_TRUE(b.Allocate(3, 3, TIVPixelFormat::iv24RGB));
  ASSERT_EQ(b.RowLen(), 9);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 9; ++i) b.GetScanLine(y)[i] = static_cast<uint8_t>(y * 10 + i);
  const QImage image = b.ToQImage();
  // Pixel (2, 2) is bytes 6, 7, 8 of row 2: b = 26, g = 27, r = 28.
  EXPECT_EQ(image.pixel(2, 2), qRgb(28, 27, 26));
  // Pixel 0 of row 1 is bytes 10, 11, 12: b = 10, g = 11, r = 12.
  EXPECT_EQ(image.pixel(0, 1), qRgb(12, 11, 10));
}

TEST(TIVBitmapStorage, AdoptedRowsInsideALargerBuffer) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(3, 2, TIVPixelFormat::iv24RGB));
  auto storage = std::make_unique<uint8_t[]>(100);
  uint8_t* rows = storage.get() + 33;  // deliberately not 4-byte aligned
  for (int i = 0; i < 24; ++i) rows[i] = static_cast<uint8_t>(i);
  // The bitmap takes ownership of the buffer and reads its rows at the given pointer, 12 bytes
  // apart as for the allocated 3 x 2 picture. Pixel (1, 1) is bytes 12 + 3..5 = 15, 16, 17 as b,
  // g, r.
  TIVBitmapStorage::AdoptStorage(b, std::move(storage), rows);
  EXPECT_EQ(b.GetScanLine(0), rows);
  EXPECT_EQ(b.GetScanLine(1), rows + 12);
  EXPECT_EQ(b.ToQImage().pixel(1, 1), qRgb(17, 16, 15));
}

TEST(TIVBitmapCopyFromTBitmap, TakesSizeAndPixels) {
  QImage rgb(4, 3, QImage::Format_RGB32);
  rgb.fill(qRgb(1, 2, 3));
  rgb.setPixel(3, 2, qRgb(200, 100, 50));
  TIVBitmap b;
  b.CopyFromTBitmap(rgb);
  EXPECT_EQ(b.PixelFormat(), TIVPixelFormat::iv24RGB);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  // Pixel 3 of row 2 starts at byte 3 x 3 = 9, stored as b, g, r.
  const uint8_t* p = b.GetScanLine(2) + 9;
  EXPECT_EQ(p[0], 50);
  EXPECT_EQ(p[1], 100);
  EXPECT_EQ(p[2], 200);

  QImage argb(2, 2, QImage::Format_ARGB32);
  argb.fill(qRgba(10, 20, 30, 40));
  b.CopyFromTBitmap(argb);
  EXPECT_EQ(b.PixelFormat(), TIVPixelFormat::iv32RGB);
  EXPECT_EQ(b.ToQImage().pixel(1, 1), qRgba(10, 20, 30, 40));

  // A 1-bit image whose table has white first still reads white as set bits.
  QImage mono(9, 1, QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Index 0 is white in this table, so the fill makes every pixel white. The bitmap stores white
  // as set bits: byte 0 is 0xFF, and the black pixel 8 clears bit 0x80 of byte 1.
  mono.fill(0);
  mono.setPixel(8, 0, 1);  // black
  b.CopyFromTBitmap(mono);
  EXPECT_EQ(b.PixelFormat(), TIVPixelFormat::iv1g);
  EXPECT_EQ(b.GetScanLine(0)[0], 0xFF);
  EXPECT_EQ(b.GetScanLine(0)[1] & 0x80, 0);

  // An empty QImage leaves an empty bitmap.
  b.CopyFromTBitmap(QImage());
  EXPECT_TRUE(b.IsEmpty());
}

TEST(TIVBitmapLocation, MovingToPlatformHeldConvertsWhatItCannotHold) {
  TIVBitmap b;
  ASSERT_TRUE(b.Allocate(3, 2, TIVPixelFormat::iv48RGB));
  b.Fill(qRgb(200, 100, 50));
  b.SetBitAlignment(8);
  // The move converts 48-bit RGB to 24-bit and restores 32-bit alignment: 9 bytes pad to 12. The
  // pixels survive.
  b.SetLocation(TIVLocation::ivTBitmap);
  EXPECT_EQ(b.Location(), TIVLocation::ivTBitmap);
  EXPECT_EQ(b.PixelFormat(), TIVPixelFormat::iv24RGB);
  EXPECT_EQ(b.BitAlignment(), 32);
  EXPECT_EQ(b.RowLen(), 12);
  EXPECT_EQ(b.ToQImage().pixel(2, 1), qRgb(200, 100, 50));

  TIVBitmap gray16;
  ASSERT_TRUE(gray16.Allocate(2, 1, TIVPixelFormat::iv16g));
  // The sample is stored low byte first, and only its high byte 0xAB is kept.
  gray16.GetScanLine(0)[2] = 0x34;  // pixel 1 = 0xAB34
  gray16.GetScanLine(0)[3] = 0xAB;
  gray16.SetLocation(TIVLocation::ivTBitmap);
  EXPECT_EQ(gray16.PixelFormat(), TIVPixelFormat::iv8g);
  EXPECT_EQ(gray16.GetScanLine(0)[1], 0xAB);

  // Moving back to memory keeps the converted 24-bit format.
  b.SetLocation(TIVLocation::ivMemory);
  EXPECT_EQ(b.Location(), TIVLocation::ivMemory);
  EXPECT_EQ(b.PixelFormat(), TIVPixelFormat::iv24RGB);
}

TEST(TIVBitmapAssign, CopiesEverything) {
  TIVBitmap source;
  ASSERT_TRUE(source.Allocate(3, 2, TIVPixelFormat::iv8p));
  std::vector<TRGB> palette(256);
  // TRGB is b, g, r, so entry 5 is exactly the fill colour 3, 2, 1.
  palette[5] = TRGB{1, 2, 3};
  source.SetPalette(palette);
  source.Fill(qRgb(3, 2, 1));
  source.fContrast = 7;
  source.AlphaChannel()->GetScanLine(1)[2] = 9;
  TIVBitmap copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.PixelFormat(), TIVPixelFormat::iv8p);
  EXPECT_EQ(copy.Palette(), source.Palette());
  // ImageSize bytes from the start of each buffer are compared, which covers every row.
  EXPECT_EQ(std::memcmp(copy.Bits(), source.Bits(), static_cast<size_t>(source.ImageSize())), 0);
  EXPECT_EQ(copy.fContrast, 7);
  ASSERT_TRUE(copy.HasAlphaChannel());
  EXPECT_EQ(copy.AlphaChannel()->GetScanLine(1)[2], 9);
}

}  // namespace
}  // namespace iv

namespace iv {
namespace {

TEST(TIVBitmapStamp, ChangesWheneverThePixelsMayHaveChanged) {
  TIVBitmap bitmap;
  TIVBitmap other;
  // Two fresh bitmaps have different stamps.
  EXPECT_NE(bitmap.ContentStamp(), other.ContentStamp());
  uint64_t stamp = bitmap.ContentStamp();
  // Each step must give a new stamp, and the lambda moves the baseline on to it.
  const auto expectNewStamp = [&](const char* step) {
    EXPECT_NE(bitmap.ContentStamp(), stamp) << step;
    stamp = bitmap.ContentStamp();
  };
  ASSERT_TRUE(bitmap.Allocate(8, 4, TIVPixelFormat::iv24RGB));
  expectNewStamp("allocate");
  // Same size and format again: the caller writes new pixels next.
  ASSERT_TRUE(bitmap.Allocate(8, 4, TIVPixelFormat::iv24RGB));
  expectNewStamp("allocate again");
  bitmap.Fill(qRgb(1, 2, 3));
  expectNewStamp("fill");
  bitmap.Touch();
  expectNewStamp("touch");
  bitmap.FreeImage();
  expectNewStamp("free");
  // Reading the stamp does not change it.
  EXPECT_EQ(bitmap.ContentStamp(), stamp);
}

}  // namespace
}  // namespace iv
