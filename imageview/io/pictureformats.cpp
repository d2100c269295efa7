#include "pictureformats.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace iv {
namespace {

struct KnownFormat {
  const char* description;
  const char* extensions;  // space separated
  PictureReader reader;
  const char* qtFormat;
};

// The formats in the order the open dialog lists them. An entry read by Qt
// is offered when Qt has a reader for its key.
constexpr KnownFormat kKnownFormats[] = {
    {"JPEG", "jpg jpeg jpe jfif", PictureReader::Jpeg, ""},
    {"PNG", "png", PictureReader::Png, ""},
    {"JPEG 2000", "jp2 j2k jpc j2c", PictureReader::Jpeg2000, ""},
    {"BMP", "bmp", PictureReader::Qt, "bmp"},
    {"GIF", "gif", PictureReader::Qt, "gif"},
    {"TIFF", "tif tiff", PictureReader::Qt, "tiff"},
    {"PNM", "pbm pgm ppm pnm", PictureReader::Qt, "ppm"},
    {"TGA", "tga", PictureReader::Qt, "tga"},
    {"WebP", "webp", PictureReader::Qt, "webp"},
    {"ICO", "ico", PictureReader::Qt, "ico"},
    {"CUR", "cur", PictureReader::Qt, "cur"},
    {"MNG", "mng", PictureReader::Qt, "mng"},
    {"WBMP", "wbmp", PictureReader::Qt, "wbmp"},
    {"XBM", "xbm", PictureReader::Qt, "xbm"},
    {"XPM", "xpm", PictureReader::Qt, "xpm"},
    {"SVG", "svg svgz", PictureReader::Qt, "svg"},
};

// Qt readers that take a buffer size from the file unchecked (a few bytes
// can claim a gigabyte): not offered, so that no load passes the cap.
const QList<QByteArray> kUnboundedQtReaders = {"icns"};

bool Covers(const std::vector<PictureFormat>& formats, const QString& extension) {
  return std::any_of(formats.begin(), formats.end(),
                     [&](const PictureFormat& f) { return f.extensions.contains(extension); });
}

std::vector<PictureFormat> BuildFormats() {
  const QList<QByteArray> qtKeys = QImageReader::supportedImageFormats();
  std::vector<PictureFormat> formats;
  for (const KnownFormat& known : kKnownFormats) {
    const QByteArray key(known.qtFormat);
    if (known.reader == PictureReader::Qt && !qtKeys.contains(key)) continue;
    formats.push_back({QString::fromLatin1(known.description),
                       QString::fromLatin1(known.extensions).split(u' '), known.reader, key});
  }
  // Further readers installed on this machine, each under its own key, in
  // the order Qt lists them (sorted).
  for (const QByteArray& key : qtKeys) {
    const QString extension = QString::fromLatin1(key).toLower();
    if (Covers(formats, extension) || kUnboundedQtReaders.contains(key)) continue;
    formats.push_back({extension.toUpper(), {extension}, PictureReader::Qt, key});
  }
  return formats;
}

}  // namespace

const std::vector<PictureFormat>& PictureFormats() {
  static const std::vector<PictureFormat> formats = BuildFormats();
  return formats;
}

std::optional<ReaderChoice> ChooseOwnReader(const QString& fileName) {
  const QString extension = QFileInfo(fileName).suffix().toLower();
  if (extension.isEmpty()) return std::nullopt;
  for (const KnownFormat& known : kKnownFormats) {
    if (known.reader == PictureReader::Qt ||
        !QString::fromLatin1(known.extensions).split(u' ').contains(extension))
      continue;
    return ReaderChoice{known.reader, {}, extension == QLatin1String("jp2")};
  }
  return std::nullopt;
}

std::optional<ReaderChoice> ChooseReader(const QString& fileName) {
  // Our own readers are listed first and share no extension with Qt's.
  if (std::optional<ReaderChoice> own = ChooseOwnReader(fileName)) return own;
  const QString extension = QFileInfo(fileName).suffix().toLower();
  if (extension.isEmpty()) return std::nullopt;
  const QList<QByteArray> qtKeys = QImageReader::supportedImageFormats();
  for (const PictureFormat& format : PictureFormats()) {
    if (!format.extensions.contains(extension)) continue;
    ReaderChoice choice{format.reader, format.qtFormat};
    // A Qt reader registered under the extension itself knows it best
    // ("tif", "svgz"); otherwise the format's key reads it ("pnm").
    const QByteArray ownKey = extension.toLatin1();
    if (format.reader == PictureReader::Qt && qtKeys.contains(ownKey)) choice.qtFormat = ownKey;
    return choice;
  }
  return std::nullopt;
}

}  // namespace iv
