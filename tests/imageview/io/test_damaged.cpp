// Files the loader must refuse without crashing: damaged data, headers that
// announce pictures too large to hold, the wrong reader for the content,
// extensions no reader takes, and files that cannot be opened.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>

#include "imageview/io/imageio.h"
#include "quadrant_picture.h"
#include "support/errors.h"
#include "tests/common/specialfiles.h"

#include <optional>

namespace iv::test {
namespace {

// Writers of valid files whose bytes the cases below damage.
QByteArray ValidPng(const QString& dir) {
  // A 16 x 16 RGB picture whose red byte is the quadrant number, 0 to 3, with every other byte 0;
  // an empty array means the write failed.
  PngFixture fixture;
  fixture.width = fixture.height = kSide;
  fixture.colorType = PNG_COLOR_TYPE_RGB;
  fixture.rows =
      QuadrantRows(3 * kSide, [](uint8_t* row, int x, int q) { row[3 * x] = uint8_t(q); });
  const QString path = dir + "/valid.png";
  return WritePng(path, fixture) ? ReadBytes(path) : QByteArray();
}

QByteArray ValidJpeg(const QString& dir) {
  JpegFixture fixture;
  // Byte i of row y is (7i + 13y) mod 256, so row 1, byte 2 is 27.
  fixture.width = fixture.height = 64;
  fixture.components = 3;
  fixture.rows.assign(64, std::vector<uint8_t>(3 * 64));
  for (int y = 0; y < 64; ++y)
    for (int i = 0; i < 3 * 64; ++i) fixture.rows[y][i] = uint8_t(i * 7 + y * 13);
  const QString path = dir + "/valid.jpg";
  return WriteJpeg(path, fixture) ? ReadBytes(path) : QByteArray();
}

QByteArray ValidJ2k(const QString& dir) {
  Jpeg2000Fixture fixture;
  fixture.width = fixture.height = kSide;
  // One gray component of 0, 60, 120 or 180 by quadrant, written as a bare codestream.
  fixture.components = 1;
  fixture.jp2Container = false;
  fixture.rows = QuadrantRows(kSide, [](uint8_t* row, int x, int q) { row[x] = uint8_t(q * 60); });
  const QString path = dir + "/valid.j2k";
  return WriteJpeg2000(path, fixture) ? ReadBytes(path) : QByteArray();
}

QByteArray QtBytes(const QString& dir, const char* format) {
  const QString path = dir + "/valid." + format;
  // Qt picks the encoder from the format name, such as "bmp".
  return QuadrantImage(kColours, QImage::Format_RGB32).save(path, format) ? ReadBytes(path)
                                                                          : QByteArray();
}

QByteArray Flipped(QByteArray bytes, qsizetype offset) {
  // XOR with 0x5A always changes the byte: 0x00 becomes 0x5A.
  bytes[offset] = char(bytes[offset] ^ 0x5A);
  return bytes;
}

// Offset of the CRC of the first chunk of this type.
qsizetype PngCrcOffset(const QByteArray& png, const char* type) {
  // The four type bytes follow the 4-byte big-endian length, and the CRC follows the type and the
  // data; for IHDR found at 12 with length 13, the CRC starts at 12 + 4 + 13 = 29.
  const qsizetype at = png.indexOf(type);
  return at + 4 + qFromBigEndian<quint32>(png.constData() + at - 4);
}

// A well-formed PNG header announcing 100000 x 100000 colour pixels.
QByteArray HugePng() {
  // Holds the width, the height, bit depth 8 and the colour type; compression, filter and
  // interlace stay 0. No IDAT follows, so the size is only claimed by the header.
  QByteArray ihdr(13, 0);
  qToBigEndian<quint32>(100000, ihdr.data());
  qToBigEndian<quint32>(100000, ihdr.data() + 4);
  ihdr[8] = 8;
  ihdr[9] = PNG_COLOR_TYPE_RGB;
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IEND", {});
}

// The JPEG's frame header set to 65000 x 65000.
QByteArray HugeJpeg(QByteArray jpeg) {
  // After the FF C0 marker come a 2-byte length and a 1-byte precision, so the height is at +5 and
  // the width at +7; the fixture is written non-progressive, so its frame uses this marker.
  const qsizetype sof = jpeg.indexOf("\xFF\xC0");
  qToBigEndian<quint16>(65000, jpeg.data() + sof + 5);
  qToBigEndian<quint16>(65000, jpeg.data() + sof + 7);
  return jpeg;
}

// The BMP's info header set to 100000 x 100000.
QByteArray HugeBmp(QByteArray bmp) {
  // The width at byte 18 and the height at byte 22 follow the 14-byte file header and the info
  // header's own 4-byte size.
  qToLittleEndian<qint32>(100000, bmp.data() + 18);
  qToLittleEndian<qint32>(100000, bmp.data() + 22);
  return bmp;
}

// The codestream's image and tile size set to 100000 x 100000.
QByteArray HugeJ2k(QByteArray j2k) {
  // After the 2-byte start marker, the SIZ segment's marker, length and capabilities take 6 bytes,
  // so the image width and height are at 8 and 12 and the tile width and height at 24 and 28.
  for (const int offset : {8, 12, 24, 28}) qToBigEndian<quint32>(100000, j2k.data() + offset);
  return j2k;
}

QByteArray HugeGif() {
  QByteArray gif("GIF89a", 6);
  gif += QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00", 7);
  gif += QByteArray("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x44\x01\x00\x3B", 16);
  return gif;
}

QByteArray Garbage() {
  QByteArray bytes;
  // The fixed seed gives the same 512 bytes on every run; each byte is the top byte of the next
  // state.
  uint32_t state = 12345;
  for (int i = 0; i < 512; ++i) bytes += char((state = state * 1103515245u + 12345u) >> 24);
  return bytes;
}

struct DamagedCase {
  const char* name;
  const char* fileName;
  // Gets the case's temporary folder, where the writers of valid files leave their scratch copies.
  std::function<QByteArray(const QString& dir)> bytes;
  // Refused from the header alone: the bitmap must not have been touched.
  bool refusedBeforeDecoding = false;
};

// googletest prints a failing case by its name instead of dumping the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamagedCase> DamagedCases() {
  return {
      {"TruncatedJpeg", "cut.jpg",
       [](auto& d) {
         const QByteArray j = ValidJpeg(d);
         // Keeps the first half of the file.
         return j.left(j.size() / 2);
       }},
      {"JpegCutAfterHeader", "head.jpg",
       [](auto& d) {
         const QByteArray j = ValidJpeg(d);
         // Keeps the start-of-scan marker and its 2 length bytes, cutting the file inside the scan
         // header.
         return j.left(j.indexOf("\xFF\xDA") + 4);
       }},
      {"PngBadIdatCrc", "idatcrc.png",
       [](auto& d) {
         const QByteArray p = ValidPng(d);
         // +3 changes the last byte of the IDAT CRC, so the header still checks out and the damage
         // lies with the pixel data.
         return Flipped(p, PngCrcOffset(p, "IDAT") + 3);
       }},
      {"PngBadHeaderCrc", "ihdrcrc.png",
       [](auto& d) {
         const QByteArray p = ValidPng(d);
         // Changes the first byte of the header chunk's CRC, which is met before any pixel data.
         return Flipped(p, PngCrcOffset(p, "IHDR"));
       },
       true},
      {"TruncatedPng", "cut.png", [](auto& d) { return ValidPng(d).chopped(30); }},
      {"TruncatedJ2k", "cut.j2k", [](auto& d) { return ValidJ2k(d).left(60); }},
      {"HugePng", "huge.png", [](auto&) { return HugePng(); }, true},
      {"HugeJpeg", "huge.jpg", [](auto& d) { return HugeJpeg(ValidJpeg(d)); }, true},
      {"HugeJ2k", "huge.j2k", [](auto& d) { return HugeJ2k(ValidJ2k(d)); }, true},
      {"HugeBmp", "huge.bmp", [](auto& d) { return HugeBmp(QtBytes(d, "bmp")); }, true},
      {"HugePnm", "huge.ppm",
       [](auto&) { return QByteArray("P6\n100000 100000\n255\n\x01\x02\x03"); }, true},
      {"HugeGif", "huge.gif", [](auto&) { return HugeGif(); }, true},
      {"EmptyJpeg", "empty.jpg", [](auto&) { return QByteArray(); }, true},
      {"EmptyPng", "empty.png", [](auto&) { return QByteArray(); }, true},
      {"EmptyJp2", "empty.jp2", [](auto&) { return QByteArray(); }, true},
      {"EmptyBmp", "empty.bmp", [](auto&) { return QByteArray(); }, true},
      {"EmptyGif", "empty.gif", [](auto&) { return QByteArray(); }, true},
      {"EmptyTiff", "empty.tif", [](auto&) { return QByteArray(); }, true},
      {"GarbageJpeg", "garbage.jpg", [](auto&) { return Garbage(); }, true},
      {"GarbagePng", "garbage.png", [](auto&) { return Garbage(); }, true},
      {"GarbageJp2", "garbage.jp2", [](auto&) { return Garbage(); }, true},
      {"GarbageWebp", "garbage.webp", [](auto&) { return Garbage(); }, true},
      // The extension chooses the reader; the content is never sniffed.
      {"PngNamedJpeg", "png.jpg", [](auto& d) { return ValidPng(d); }, true},
      {"PngNamedBmp", "png.bmp", [](auto& d) { return ValidPng(d); }, true},
      {"JpegNamedPng", "jpeg.png", [](auto& d) { return ValidJpeg(d); }, true},
  };
}

class DamagedTest : public ::testing::TestWithParam<DamagedCase> {
 protected:
  // Each case gets a fresh folder, removed when the test ends.
  QTemporaryDir dir;
};

TEST_P(DamagedTest, IsRefused) {
  const DamagedCase& c = GetParam();
  const QString path = dir.filePath(QString::fromLatin1(c.fileName));
  // The content is built in the case's own folder before it is written under the case's file name.
  ASSERT_TRUE(WriteBytes(path, c.bytes(dir.path())));
  TIVBitmap bitmap;
  FillWitness(bitmap);
  // The result converts to false on failure and carries the failure kind.
  const TPictureLoad load = LoadPictureFile(path, bitmap);
  EXPECT_FALSE(load);
  // Cut, damaged and mislabelled data are told as damaged; a header that
  // claims a huge picture may be either that or too large.
  if (!QByteArray(c.name).startsWith("Huge")) {
    EXPECT_EQ(load.failure, TPictureFailure::Damaged);
  }
  // Only cases marked refusedBeforeDecoding must leave the witness; the others may have written
  // partial rows.
  if (c.refusedBeforeDecoding) {
    EXPECT_TRUE(IsWitness(bitmap));
  }
  // Whatever the reader left is a consistent picture.
  EXPECT_GE(bitmap.RowLen() * 8, int64_t{bitmap.Width()} * BitsPerPixel(bitmap.PixelFormat()));
  // The check above needs RowLen of at least 9 for the 3-pixel iv24RGB witness (72 bits); int64_t
  // keeps the width product from overflowing.
  for (int y = 0; y < bitmap.Height(); ++y) ASSERT_NE(bitmap.GetScanLine(y), nullptr);
}

// Each case's name becomes its test name, as in Files/DamagedTest.IsRefused/HugePng.
INSTANTIATE_TEST_SUITE_P(Files, DamagedTest, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows a reader never reached hold no stale memory.
TEST(DamagedRows, RowsAfterTheBreakAreCleared) {
  QTemporaryDir dir;
  const QByteArray png = ValidPng(dir.path());
  const QString path = dir.filePath("late.png");
  // Unlike a bad header CRC, this damage lies with the pixel data, after the header has been read.
  ASSERT_TRUE(WriteBytes(path, Flipped(png, PngCrcOffset(png, "IDAT") + 3)));
  TIVBitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(kSide, kSide, TIVPixelFormat::iv24RGB));
  // Fills every byte with 0xEE, padding included; the picture's own samples are only 0 to 3, so
  // any 0xEE left over is stale memory.
  for (int y = 0; y < kSide; ++y) memset(bitmap.GetScanLine(y), 0xEE, bitmap.RowLen());
  ASSERT_FALSE(LoadPictureFile(path, bitmap));
  // Only the 3 bytes of each pixel are checked, not the padding at the end of a row.
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int i = 0; i < 3 * bitmap.Width(); ++i) ASSERT_NE(bitmap.GetScanLine(y)[i], 0xEE);
}

TEST(UnknownExtension, IsRefusedAtOnceWithThePictureUntouched) {
  QTemporaryDir dir;
  const QString withPngContent = dir.filePath("picture.xyz");
  ASSERT_TRUE(WriteBytes(withPngContent, ValidPng(dir.path())));
  // PNG content under an unknown extension, a missing file, a name with no extension and a .chart
  // name must each be refused with the witness intact.
  for (const QString& path : {withPngContent, dir.filePath("missing.xyz"),
                              dir.filePath("noextension"), dir.filePath("chart.chart")}) {
    TIVBitmap bitmap;
    FillWitness(bitmap);
    EXPECT_FALSE(LoadPictureFile(path, bitmap)) << path.toStdString();
    EXPECT_TRUE(IsWitness(bitmap)) << path.toStdString();
  }
}

// error: the system's reason, or 0 for a FIFO or socket (no regular file).
struct OpenErrorCase {
  const char* name;
  const char* fileName;
  int error;
};

void PrintTo(const OpenErrorCase& c, std::ostream* os) { *os << c.name; }

class OpenErrorTest : public ::testing::TestWithParam<OpenErrorCase> {};

// A file that cannot be opened, or is no regular file, is told with its
// reason before a byte is read; the open never waits on a FIFO.
TEST_P(OpenErrorTest, TellsWhyTheFileCannotBeOpened) {
  const OpenErrorCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(c.fileName));
  // The socket lives until the test ends, so its node stays bound while the load runs.
  std::optional<qvtest::BoundSocket> socket;
  if (c.error == EISDIR) {
    ASSERT_TRUE(QDir().mkdir(path));
  }
  if (c.error == EACCES) {
    // The superuser bypasses read permission, so this case could not fail to open.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    ASSERT_TRUE(WriteBytes(path, ValidPng(dir.path())));
    // Owner write only: the file exists, but opening it to read fails with EACCES.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
  }
  // Cases with error 0 make a socket when the name starts with Socket and a FIFO otherwise.
  if (c.error == 0 && QString::fromLatin1(c.name).startsWith(QStringLiteral("Socket"))) {
    socket.emplace(path);
    ASSERT_TRUE(socket->Exists());
  } else if (c.error == 0) {
    // The FIFO has no writer, so a blocking open for reading would wait on it.
    ASSERT_TRUE(qvtest::MakeFifo(path));
  }
  TIVBitmap bitmap;
  FillWitness(bitmap);
  TPictureLoad load;
  // Should the load block opening or reading the FIFO, a writer releases it after 5 seconds, and
  // this check fails rather than the test hanging.
  EXPECT_TRUE(qvtest::EndsWithoutAWriter(path, [&] { load = LoadPictureFile(path, bitmap); }));
  if (c.error == 0) {
    // A FIFO or socket must be refused as not a regular file.
    EXPECT_EQ(load.failure, TPictureFailure::NotRegularFile);
  } else {
    EXPECT_EQ(load.failure, TPictureFailure::CannotOpen);
    // The system error must be the errno the open failed with, such as ENOENT for a missing file.
    EXPECT_EQ(load.systemError, c.error);
  }
  // No case reads a byte, so the witness must stay as filled.
  EXPECT_TRUE(IsWitness(bitmap));
}

// The cases are missing files under four extensions (one written in upper case), two folders, an
// unreadable file, FIFOs under four extensions and one socket.
INSTANTIATE_TEST_SUITE_P(Files, OpenErrorTest,
                         ::testing::Values(OpenErrorCase{"MissingPng", "missing.png", ENOENT},
                                           OpenErrorCase{"MissingJpeg", "missing.JPG", ENOENT},
                                           OpenErrorCase{"MissingJp2", "missing.jp2", ENOENT},
                                           OpenErrorCase{"MissingBmp", "missing.bmp", ENOENT},
                                           OpenErrorCase{"FolderNamedPng", "x.png", EISDIR},
                                           OpenErrorCase{"FolderNamedTiff", "x.tif", EISDIR},
                                           OpenErrorCase{"UnreadablePng", "locked.png", EACCES},
                                           OpenErrorCase{"FifoNamedPng", "pipe.png", 0},
                                           OpenErrorCase{"FifoNamedJpeg", "pipe.jpg", 0},
                                           OpenErrorCase{"FifoNamedJp2", "pipe.jp2", 0},
                                           OpenErrorCase{"FifoNamedSvg", "pipe.svg", 0},
                                           OpenErrorCase{"SocketNamedPng", "socket.png", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace iv::test
