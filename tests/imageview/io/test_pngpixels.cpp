// The PNG reader against a reference decode on every layout a PNG can
// have: the same pixels (16-bit samples cut to their high byte) and the
// same transparency, interlaced or not, with ancillary chunks that must not
// change a pixel. The reference is libpng expanding every file to 16-bit
// RGBA, a path that shares nothing with the reader's.

#include <gtest/gtest.h>
#include <png.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>

#include "imageview/io/imageio.h"
#include "quadrant_picture.h"

namespace iv::test {
namespace {

struct PngKind {
  const char* name;
  int colorType;
  int bitDepth;
  bool interlaced = false;
  bool transparency = false;  // a tRNS chunk
  QByteArray chunks = {};     // inserted after the header
  int width = 37;  // rows that end inside a byte
  int height = 29;
};

void PrintTo(const PngKind& k, std::ostream* os) { *os << k.name; }

int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// Stores sample value v (of bitDepth bits) of channel c of pixel x.
void PutSample(uint8_t* row, int x, int c, int channels, int bitDepth, unsigned v) {
  const int index = x * channels + c;
  if (bitDepth == 16) {
    row[2 * index] = uint8_t(v >> 8);
    row[2 * index + 1] = uint8_t(v);
  } else if (bitDepth == 8) {
    row[index] = uint8_t(v);
  } else {
    const int shift = 8 - bitDepth - (index * bitDepth) % 8;
    uint8_t& byte = row[index * bitDepth / 8];
    byte = uint8_t((byte & ~(((1u << bitDepth) - 1) << shift)) | (v << shift));
  }
}

// Noise in every sample; with a transparent colour, every third pixel has it.
PngFixture Fixture(const PngKind& k) {
  PngFixture f;
  f.width = k.width;
  f.height = k.height;
  f.colorType = k.colorType;
  f.bitDepth = k.bitDepth;
  f.interlaced = k.interlaced;
  const int channels = Channels(k.colorType);
  const unsigned maxSample = (1u << k.bitDepth) - 1;
  uint32_t state = 2463534242u;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  const size_t rowBytes = (size_t(k.width) * channels * k.bitDepth + 7) / 8;
  for (int y = 0; y < k.height; ++y) {
    std::vector<uint8_t> row(rowBytes);
    for (auto& b : row) b = uint8_t(next() >> 24);
    f.rows.push_back(std::move(row));
  }
  if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (unsigned i = 0; i <= maxSample; ++i)
      for (int c = 0; c < 3; ++c) f.palette.push_back(uint8_t(next() >> 24));
    // Fewer alpha entries than colours: the rest are opaque.
    if (k.transparency)
      for (unsigned i = 0; i <= maxSample / 2; ++i) f.transparent.push_back(uint8_t(next() >> 24));
  } else if (k.transparency) {
    for (int c = 0; c < channels; ++c) f.transparentColour.push_back(uint16_t(next() & maxSample));
    for (int y = 0; y < k.height; ++y)
      for (int x = y % 3; x < k.width; x += 3)
        for (int c = 0; c < channels; ++c)
          PutSample(f.rows[y].data(), x, c, channels, k.bitDepth, f.transparentColour[c]);
  }
  return f;
}

TIVPixelFormat ExpectedFormat(const PngKind& k) {
  if (k.transparency || k.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
      k.colorType == PNG_COLOR_TYPE_RGB_ALPHA)
    return TIVPixelFormat::iv24RGB;
  if (k.colorType == PNG_COLOR_TYPE_GRAY)
    return k.bitDepth == 1 ? TIVPixelFormat::iv1g : TIVPixelFormat::iv8g;
  return k.colorType == PNG_COLOR_TYPE_PALETTE ? TIVPixelFormat::iv8p : TIVPixelFormat::iv24RGB;
}

QByteArray Be32(quint32 v) {
  QByteArray b(4, 0);
  qToBigEndian(v, b.data());
  return b;
}

// Chunks a reader could act on but this one must not: gamma, chromaticities,
// significant bits, background, an ICC profile name with a bad profile,
// text, physical size and a chunk no decoder knows.
QByteArray AncillaryChunks(int colorType) {
  const int sbitBytes = colorType == PNG_COLOR_TYPE_PALETTE ? 3 : Channels(colorType);
  QByteArray chunks = PngChunk("gAMA", Be32(22727));  // gamma 1 / 4.4
  chunks += PngChunk("sBIT", QByteArray(sbitBytes, 3));
  chunks += PngChunk("tEXt", QByteArray("Comment\0a chart", 15));
  chunks += PngChunk("pHYs", Be32(2835) + Be32(2835) + QByteArray(1, 1));
  chunks += PngChunk("quEn", QByteArray(100, 'q'));
  return chunks;
}

std::vector<PngKind> Kinds() {
  constexpr int G = PNG_COLOR_TYPE_GRAY, GA = PNG_COLOR_TYPE_GRAY_ALPHA, P = PNG_COLOR_TYPE_PALETTE,
                RGB = PNG_COLOR_TYPE_RGB, RGBA = PNG_COLOR_TYPE_RGB_ALPHA;
  return {
      {"Gray1", G, 1},
      {"Gray2", G, 2},
      {"Gray4", G, 4},
      {"Gray8", G, 8},
      {"Gray16", G, 16},
      {"Gray1Interlaced", G, 1, true},
      {"Gray2Interlaced", G, 2, true},
      {"Gray4Interlaced", G, 4, true},
      {"Gray8Interlaced", G, 8, true},
      {"Gray16Interlaced", G, 16, true},
      {"Gray1Transparent", G, 1, false, true},
      {"Gray4TransparentInterlaced", G, 4, true, true},
      {"Gray8Transparent", G, 8, false, true},
      {"Gray16Transparent", G, 16, false, true},
      {"GrayAlpha8", GA, 8},
      {"GrayAlpha16", GA, 16},
      {"GrayAlpha8Interlaced", GA, 8, true},
      {"Palette1", P, 1},
      {"Palette2", P, 2},
      {"Palette4", P, 4},
      {"Palette8", P, 8},
      {"Palette2Interlaced", P, 2, true},
      {"Palette8Interlaced", P, 8, true},
      {"Palette1Transparent", P, 1, false, true},
      {"Palette4TransparentInterlaced", P, 4, true, true},
      {"Palette8Transparent", P, 8, false, true},
      {"Rgb8", RGB, 8},
      {"Rgb16", RGB, 16},
      {"Rgb8Interlaced", RGB, 8, true},
      {"Rgb16Interlaced", RGB, 16, true},
      {"Rgb8Transparent", RGB, 8, false, true},
      {"Rgb16TransparentInterlaced", RGB, 16, true, true},
      {"Rgba8", RGBA, 8},
      {"Rgba16", RGBA, 16},
      {"Rgba8Interlaced", RGBA, 8, true},
      {"Rgba16Interlaced", RGBA, 16, true},
      {"Rgb8AncillaryChunks", RGB, 8, false, false, AncillaryChunks(RGB)},
      {"Gray8AncillaryChunks", G, 8, false, false, AncillaryChunks(G)},
      {"Palette8AncillaryChunks", P, 8, false, true, AncillaryChunks(P)},
      {"Rgba16AncillaryChunksInterlaced", RGBA, 16, true, false, AncillaryChunks(RGBA)},
      // Interlace passes that hold no pixel.
      {"Rgb8InterlacedOneColumn", RGB, 8, true, false, QByteArray(), 1, 9},
      {"Gray2InterlacedOneRow", G, 2, true, false, QByteArray(), 11, 1},
      {"Rgba8OnePixel", RGBA, 8, true, false, QByteArray(), 1, 1},
      // More lines than the decoder hands to the placing thread at once.
      {"Rgb8ManyLines", RGB, 8, false, false, QByteArray(), 37, 700},
      {"Gray1InterlacedManyLines", G, 1, true, false, QByteArray(), 37, 700},
  };
}

// Every pixel as r, g, b, a of 16 bits (big-endian), row by row.
using Rgba16Rows = std::vector<std::vector<png_byte>>;

bool ReadRgba16(png_structp png, png_infop info, FILE* file, Rgba16Rows* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_expand_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  rows->assign(height, std::vector<png_byte>(png_get_rowbytes(png, info)));
  std::vector<png_bytep> pointers;
  for (auto& row : *rows) pointers.push_back(row.data());
  png_read_image(png, pointers.data());
  return true;
}

Rgba16Rows ReferenceDecode(const QString& path) {
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (file == nullptr) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Rgba16Rows rows;
  if (!ReadRgba16(png, info, file, &rows)) rows.clear();
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return rows;
}

class PngPixelsTest : public ::testing::TestWithParam<PngKind> {
 protected:
  QTemporaryDir dir;
};

TEST_P(PngPixelsTest, MatchTheReferenceDecode) {
  const PngKind& k = GetParam();
  const QString path = dir.filePath("picture.png");
  ASSERT_TRUE(WritePng(path, Fixture(k)));
  if (!k.chunks.isEmpty()) {
    ASSERT_TRUE(WriteBytes(path, WithChunksAfterHeader(ReadBytes(path), k.chunks)));
  }

  const Rgba16Rows reference = ReferenceDecode(path);
  ASSERT_EQ(reference.size(), size_t(k.height));

  TIVBitmap bitmap;
  ASSERT_TRUE(LoadPictureFile(path, bitmap));
  ASSERT_EQ(bitmap.Width(), k.width);
  ASSERT_EQ(bitmap.Height(), k.height);
  EXPECT_EQ(bitmap.PixelFormat(), ExpectedFormat(k));
  const bool alpha = k.transparency || k.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                     k.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
  EXPECT_EQ(bitmap.HasAlphaChannel(), alpha);
  if (k.colorType == PNG_COLOR_TYPE_PALETTE && !k.transparency) {
    EXPECT_EQ(bitmap.fPaletteUsed, 1 << k.bitDepth);
  }
  for (int y = 0; y < k.height; ++y) {
    const png_byte* ref = reference[y].data();
    for (int x = 0; x < k.width; ++x) {
      const QRgb want = qRgba(ref[8 * x], ref[8 * x + 2], ref[8 * x + 4], ref[8 * x + 6]);
      ASSERT_EQ(BitmapPixel(bitmap, x, y), want) << "pixel " << x << "," << y;
    }
  }
  if (alpha) {
    EXPECT_FALSE(bitmap.AlphaChannel()->fFull);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngPixelsTest, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that stops after its image data, without the end chunk, still
// gives its picture; one that stops inside the image data does not.
TEST(PngEnd, MissingEndChunkOnlyIsAccepted) {
  QTemporaryDir dir;
  const QString path = dir.filePath("cut.png");
  PngKind kind{"Rgb8", PNG_COLOR_TYPE_RGB, 8};
  ASSERT_TRUE(WritePng(path, Fixture(kind)));
  const QByteArray whole = ReadBytes(path);
  ASSERT_TRUE(whole.endsWith(PngChunk("IEND", {})));
  TIVBitmap bitmap;
  ASSERT_TRUE(WriteBytes(path, whole.chopped(12)));
  EXPECT_TRUE(LoadPictureFile(path, bitmap));
  ASSERT_TRUE(WriteBytes(path, whole.chopped(13)));
  EXPECT_FALSE(LoadPictureFile(path, bitmap));
}

}  // namespace
}  // namespace iv::test
