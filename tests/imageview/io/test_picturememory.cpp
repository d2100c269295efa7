// Memory a picture load holds, with the cap lowered to a few megabytes:
// the whole load, decoders' buffers and intermediate images included, stays
// within the cap, and a picture that loads costs at most 1.3 times its own
// bytes (plus the decoders' small fixed state). Counted at every
// allocation, so that memory taken but never touched counts as well.

#include <gtest/gtest.h>
#include <png.h>

#include <QTemporaryDir>
#include <QtEndian>

#include "heap_counter.h"
#include "imageview/io/imageio.h"
#include "imageview/io/picturelimits.h"
#include "imageview/model/ivbitmap.h"
#include "picture_writers.h"

namespace iv::test {
namespace {

constexpr int64_t kCap = int64_t{24} << 20;
// Codec and reader state beside the picture's own rows.
constexpr int64_t kFixedState = int64_t{2} << 20;

using Writer = std::function<bool(const QString& path)>;

Rows Uniform(int rowBytes, int height, uint8_t value) {
  return Rows(size_t(height), std::vector<uint8_t>(size_t(rowBytes), value));
}

Writer Jpeg(int width, int height, bool progressive) {
  return [=](const QString& path) {
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.progressive = progressive;
    f.rows = Uniform(3 * width, height, 90);
    return WriteJpeg(path, f);
  };
}

Writer Png(int width, int height, int colorType, int channels, bool interlaced) {
  return [=](const QString& path) {
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colorType = colorType;
    f.interlaced = interlaced;
    f.rows = Uniform(channels * width, height, 200);
    return WritePng(path, f);
  };
}

Writer GrayJ2k(int side) {
  return [=](const QString& path) {
    Jpeg2000Fixture f;
    f.width = f.height = side;
    f.components = 1;
    f.jp2Container = false;
    f.rows = Uniform(side, side, 0);
    return WriteJpeg2000(path, f);
  };
}

Writer Svg(int side) {
  return [=](const QString& path) {
    return WriteBytes(path, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' "
                                           "height='%1'><rect x='10' y='10' width='50' "
                                           "height='50' fill='red'/></svg>")
                                .arg(side)
                                .toUtf8());
  };
}

// A 1 x 1 picture whose first ancillary chunk claims two gigabytes, and
// whose file ends a few bytes later.
bool WriteTextClaimingTwoGigabytes(const QString& path) {
  PngFixture f;
  f.width = f.height = 1;
  f.colorType = PNG_COLOR_TYPE_GRAY;
  f.rows = Uniform(1, 1, 0);
  if (!WritePng(path, f)) return false;
  QByteArray header(4, 0);
  qToBigEndian<quint32>(0x7FFFFF00u, header.data());
  const QByteArray claim = header + "tEXtComment" + QByteArray(1, 0) + "what follows is long";
  return WriteBytes(path, ReadBytes(path).left(33) + claim);
}

// An Apple icon file whose table of contents claims a 512 MB entry: Qt's
// reader sets a gigabyte aside for it unchecked.
bool WriteIconClaimingHalfAGigabyte(const QString& path) {
  return WriteBytes(
      path, QByteArray::fromBase64(
                "aWNucwAAAKZUT0MgAAAAEGljcDQgAACOaWNwNAAAAI6JUE5HDQoaCgAAAA1JSERSAAAADAAAAAwIBgAAAFZ1"
                "XOcAAAAJcEhZcwAADsQAAA7EAZUrDhsAAAA4SURBVCiRY2CgNWCEMf4zMPzHoYARmc9Eqg2018CCTbCBoQGJ"
                "V4/EYWyAa0D1HLIiCp1Eew0kAwBEaAWX0ZMuiwAAAABJRU5ErkJggg=="));
}

// A small codestream whose size marker claims 32769 tiles of 12 x 12.
bool WriteJ2kClaimingManyTiles(const QString& path) {
  if (!GrayJ2k(16)(path)) return false;
  QByteArray bytes = ReadBytes(path);
  const quint32 fields[][2] = {{8, 393228}, {12, 12}, {24, 12}, {28, 12}};  // offset, value
  for (const auto& [offset, value] : fields) qToBigEndian<quint32>(value, bytes.data() + offset);
  return WriteBytes(path, bytes);
}

struct MemoryCase {
  const char* name;
  const char* fileName;
  Writer write;
  TPictureFailure failure;  // None: it loads
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

constexpr TPictureFailure kLoads = TPictureFailure::None;
constexpr TPictureFailure kTooLarge = TPictureFailure::TooLarge;

std::vector<MemoryCase> Cases() {
  return {
      {"PngTextChunkClaimingTwoGigabytes", "text.png", WriteTextClaimingTwoGigabytes,
       TPictureFailure::Damaged},
      {"PngRgb", "rgb.png", Png(2000, 1500, PNG_COLOR_TYPE_RGB, 3, false), kLoads},
      {"PngRgbaInterlaced", "rgba.png", Png(1500, 1500, PNG_COLOR_TYPE_RGB_ALPHA, 4, true), kLoads},
      // Its colour planes (22.3 MiB) fit, its alpha plane beside them does not.
      {"PngRgbaAlphaOverTheCap", "alpha.png", Png(3000, 2600, PNG_COLOR_TYPE_RGB_ALPHA, 4, false),
       kTooLarge},
      {"JpegBaseline", "baseline.jpg", Jpeg(2000, 1500, false), kLoads},
      // Its coefficients (twice the picture's bytes) do not fit beside it.
      {"JpegProgressiveOverTheCap", "progressive.jpg", Jpeg(1800, 1800, true), kTooLarge},
      // The decoder's 32-bit samples and the picture together pass the cap.
      {"J2kOverTheCap", "gray.j2k", GrayJ2k(2000), kTooLarge},
      // The decoder sets aside each tile's parameters while reading the header.
      {"J2kClaimingManyTiles", "tiles.j2k", WriteJ2kClaimingManyTiles,
       TPictureFailure::Damaged},
      // Drawn a band at a time: no full-size image beside the picture.
      {"SvgDrawnInBands", "big.svg", Svg(1600), kLoads},
      // It would be read within the cap, but not shown: refused at once.
      {"SvgWhoseShownCopiesPassTheCap", "shown.svg", Svg(2000), kTooLarge},
      {"SvgOverTheCap", "huge.svg", Svg(3000), kTooLarge},
      {"IcnsClaimingHalfAGigabyte", "icon.icns", WriteIconClaimingHalfAGigabyte,
       TPictureFailure::UnreadableKind},
  };
}

class PictureMemoryTest : public ::testing::TestWithParam<MemoryCase> {
 protected:
  static void SetUpTestSuite() { LowerPictureCap(kCap); }
  QTemporaryDir dir;
};

TEST_P(PictureMemoryTest, LoadStaysWithinTheCapAndNearThePicturesBytes) {
  const MemoryCase& c = GetParam();
  const QString path = dir.filePath(QString::fromLatin1(c.fileName));
  ASSERT_TRUE(c.write(path));
  ASSERT_EQ(MaxPictureBytes(), kCap);

  TIVBitmap bitmap;
  const int64_t before = HeapBytes();
  ResetHeapPeak();
  const TPictureLoad load = LoadPictureFile(path, bitmap);
  const bool loaded = static_cast<bool>(load);
  const int64_t peak = HeapPeak() - before;
  EXPECT_EQ(load.failure, c.failure);
  // A picture too large is told with its size.
  if (c.failure == kTooLarge) {
    EXPECT_GT(load.width, 0);
    EXPECT_GT(load.height, 0);
  }
  EXPECT_LE(peak, kCap);
  if (loaded) {
    const int64_t pictureBytes =
        bitmap.ImageSize() + (bitmap.HasAlphaChannel() ? bitmap.AlphaChannel()->ImageSize() : 0);
    EXPECT_LE(peak, pictureBytes * 13 / 10 + kFixedState)
        << "picture " << pictureBytes << " bytes, peak " << peak;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureMemoryTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace iv::test
