// Writes small valid pictures of every kind the picture fuzz target takes,
// one file each into the folder given, each prefixed with its kind's byte:
// the seed corpus of the picture fuzz target.

#include <png.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <cstring>

#include "picture_fuzz_kinds.h"
#include "tests/imageview/io/picture_writers.h"

namespace {

using iv::test::Rows;

// Every generated picture is kSide by kSide pixels, so a 4-bit palette row holds 12 / 2 = 6 bytes.
constexpr int kSide = 12;

// The index of the extension in fuzz::kPictureExtensions becomes the seed's leading byte, which
// the picture target reads back as data[0] % kPictureKinds; an unknown extension gives -1.
int KindOf(const char* extension) {
  for (size_t i = 0; i < fuzz::kPictureKinds; ++i)
    if (std::strcmp(fuzz::kPictureExtensions[i], extension) == 0) return static_cast<int>(i);
  return -1;
}

// Rows of noise, rowBytes each.
Rows Noise(int rowBytes, int height, uint32_t seed) {
  // The seed is taken by value, so each call restarts the same linear congruential sequence and
  // the corpus comes out alike on every run.
  Rows rows(height, std::vector<uint8_t>(rowBytes));
  for (auto& row : rows)
    for (auto& b : row) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  return rows;
}

// The picture is painted in ARGB32 and converted afterwards, so indexed and mono formats get their
// colours from the conversion; the half-transparent blue rectangle overlaps the red one, giving
// alpha values other than 0 and 255.
QImage Drawing(QImage::Format format) {
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.fillRect(2, 2, 6, 5, Qt::red);
  painter.fillRect(5, 6, 6, 5, QColor(0, 0, 255, 128));
  painter.end();
  return image.convertToFormat(format);
}

class SeedFolder {
 public:
  explicit SeedFolder(QString dir) : fDir(std::move(dir)) {}

  // Stores the file's bytes behind its kind's byte.
  bool Seed(const QString& name, const char* extension, const QByteArray& file) {
    const int kind = KindOf(extension);
    // An unknown kind or a writer that produced no bytes counts as a failure rather than an empty
    // seed.
    if (kind < 0 || file.isEmpty()) return false;
    QFile out(fDir + "/" + name);
    const QByteArray bytes = QByteArray(1, char(kind)) + file;
    // Succeeds only if the file opens and every byte, kind byte included, is written.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
  }
  // Through one of the codec writers, by way of a scratch file.
  template <typename Fixture, typename Write>
  bool SeedWritten(const QString& name, const char* extension, const Fixture& fixture,
                   Write write) {
    // The codec writers take a path, so the output goes through a scratch file carrying the real
    // extension; it is removed whether or not the writing succeeded.
    const QString scratch = fDir + "/scratch." + extension;
    const bool ok = write(scratch, fixture) && Seed(name, extension, iv::test::ReadBytes(scratch));
    QFile::remove(scratch);
    return ok;
  }
  bool SeedQt(const QString& name, const char* extension, const QImage& image, const char* key) {
    // Qt's writer for the given key encodes straight into memory, with no scratch file needed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, key);
    return writer.write(image) && Seed(name, extension, bytes);
  }

 private:
  QString fDir;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // Set before the application is built, so that it starts without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  SeedFolder seeds(QString::fromLocal8Bit(argv[1]));
  // A seed that fails is reported and counted, and the remaining seeds are still written; any
  // failure makes the exit status 1.
  int failed = 0;
  auto check = [&failed](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "seed not written: %s\n", what);
      ++failed;
    }
  };

  const struct {
    const char* name;
    int colorType, bitDepth, channels;
    bool interlaced;
  } pngs[] = {{"png-gray1", PNG_COLOR_TYPE_GRAY, 1, 1, false},
              {"png-gray16-interlaced", PNG_COLOR_TYPE_GRAY, 16, 1, true},
              {"png-palette4", PNG_COLOR_TYPE_PALETTE, 4, 1, false},
              {"png-rgb", PNG_COLOR_TYPE_RGB, 8, 3, false},
              {"png-rgba-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, true},
              {"png-grayalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, false}};
  for (const auto& p : pngs) {
    iv::test::PngFixture f;
    f.width = f.height = kSide;
    f.colorType = p.colorType;
    f.bitDepth = p.bitDepth;
    f.interlaced = p.interlaced;
    // Bytes per row are bits per row rounded up: 16-bit gray gives (12 * 1 * 16 + 7) / 8 = 24,
    // 1-bit gray gives (12 + 7) / 8 = 2.
    f.rows = Noise((kSide * p.channels * p.bitDepth + 7) / 8, kSide, 7);
    if (p.colorType == PNG_COLOR_TYPE_PALETTE) {
      // Sixteen RGB entries make 48 palette bytes, so every 4-bit index the noise holds (0 to 15)
      // names an entry; the transparency list gives alpha values for the first three entries.
      f.rows = Noise(kSide / 2, kSide, 7);
      for (int i = 0; i < 16 * 3; ++i) f.palette.push_back(uint8_t(i * 5));
      f.transparent = {0, 128, 255};
    }
    check(seeds.SeedWritten(p.name, "png", f, iv::test::WritePng), p.name);
  }

  // JPEG (the flag: progressive) and JPEG 2000 (the flag: in a JP2 box).
  const struct {
    const char* name;
    const char* extension;
    int components;
    bool flag;
  } codecs[] = {{"jpeg-gray", "jpg", 1, false}, {"jpeg-rgb", "jpg", 3, false},
                {"jpeg-cmyk", "jpg", 4, false}, {"jpeg-progressive", "jpg", 3, true},
                {"j2k-gray", "j2k", 1, false},  {"jp2-rgb", "jp2", 3, true},
                {"jp2-rgba", "jp2", 4, true}};
  for (const auto& c : codecs) {
    // One byte per sample, so a row is kSide times the component count, for example 12 * 4 = 48
    // bytes for CMYK.
    const Rows rows = Noise(kSide * c.components, kSide, 11);
    bool ok = false;
    if (std::strcmp(c.extension, "jpg") == 0) {
      const iv::test::JpegFixture f{kSide, kSide, c.components, rows, c.flag};
      ok = seeds.SeedWritten(c.name, c.extension, f, iv::test::WriteJpeg);
    } else {
      const iv::test::Jpeg2000Fixture f{kSide, kSide, c.components, rows, c.flag};
      ok = seeds.SeedWritten(c.name, c.extension, f, iv::test::WriteJpeg2000);
    }
    check(ok, c.name);
  }

  const struct {
    const char* extension;
    const char* key;
    QImage::Format format;
  } qt[] = {{"bmp", "bmp", QImage::Format_RGB32},     {"bmp", "bmp", QImage::Format_Indexed8},
            {"gif", "gif", QImage::Format_Indexed8},  {"tif", "tiff", QImage::Format_ARGB32},
            {"ppm", "ppm", QImage::Format_RGB32},     {"pgm", "pgm", QImage::Format_Grayscale8},
            {"pbm", "pbm", QImage::Format_Mono},      {"tga", "tga", QImage::Format_ARGB32},
            {"webp", "webp", QImage::Format_ARGB32},  {"ico", "ico", QImage::Format_ARGB32},
            {"xpm", "xpm", QImage::Format_Indexed8},  {"xbm", "xbm", QImage::Format_Mono},
            {"wbmp", "wbmp", QImage::Format_Mono}};
  // BMP appears twice, so the running count keeps the two names apart, as in qt-bmp-0 and
  // qt-bmp-1.
  int n = 0;
  for (const auto& q : qt) {
    const QString name = QStringLiteral("qt-%1-%2").arg(q.extension).arg(n++);
    // A writer this machine lacks leaves its format without a seed.
    if (QImageWriter::supportedImageFormats().contains(q.key))
      check(seeds.SeedQt(name, q.extension, Drawing(q.format), q.key), q.extension);
  }
  // The SVG is stored as text with no writer involved; its text element makes Qt's reader draw
  // with fonts.
  check(seeds.Seed("svg", "svg",
                   "<svg xmlns='http://www.w3.org/2000/svg' width='12' height='12'>"
                   "<rect x='2' y='2' width='6' height='5' fill='red'/>"
                   "<circle cx='8' cy='8' r='3' fill='#0000ff80'/>"
                   "<text x='1' y='11' font-size='4'>k</text></svg>"),
        "svg");
  return failed == 0 ? 0 : 1;
}
