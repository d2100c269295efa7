#include "qtreader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "picturelimits.h"
#include "readerbitmap.h"

namespace iv {
namespace {

constexpr QRgb kOpaqueBlack = 0xFF000000;
constexpr QRgb kOpaqueWhite = 0xFFFFFFFF;

// Rows converted at a time, so that no second full copy is made.
constexpr int kBandRows = 64;
// The smallest band of a picture read in parts.
constexpr int64_t kMinBandBytes = int64_t{1} << 20;

bool IsGrayRamp(const QList<QRgb>& colors) {
  for (qsizetype i = 0; i < colors.size(); ++i)
    if (colors[i] != qRgb(int(i), int(i), int(i))) return false;
  return !colors.isEmpty();
}

bool HasTransparentEntry(const QList<QRgb>& colors) {
  return std::any_of(colors.begin(), colors.end(), [](QRgb c) { return qAlpha(c) != 255; });
}

// A black-and-white image whose index 1 is white (or black, `inverted`).
bool IsBlackAndWhite(const QImage& image, bool& inverted) {
  if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_MonoLSB)
    return false;
  const QList<QRgb> colors = image.colorTable();
  if (colors.size() != 2) return false;
  if (colors[0] == kOpaqueBlack && colors[1] == kOpaqueWhite) {
    inverted = false;
    return true;
  }
  if (colors[0] == kOpaqueWhite && colors[1] == kOpaqueBlack) {
    inverted = true;
    return true;
  }
  return false;
}

uint8_t ReverseBits(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// How an image's rows become the bitmap's.
enum class QtKind { BlackAndWhite, BlackAndWhiteInverted, Gray, Palette, Colour, ColourWithAlpha };

// Two-colour palettes other than black and white are read as 8-bit ones.
QImage Normalised(const QImage& image) {
  bool inverted = false;
  const bool mono =
      image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
  return mono && !IsBlackAndWhite(image, inverted) ? image.convertToFormat(QImage::Format_Indexed8)
                                                   : image;
}

QtKind KindOf(const QImage& image) {
  bool inverted = false;
  if (IsBlackAndWhite(image, inverted))
    return inverted ? QtKind::BlackAndWhiteInverted : QtKind::BlackAndWhite;
  switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
      return QtKind::Gray;
    case QImage::Format_Indexed8: {
      const QList<QRgb> colors = image.colorTable();
      if (HasTransparentEntry(colors)) return QtKind::ColourWithAlpha;
      return IsGrayRamp(colors) ? QtKind::Gray : QtKind::Palette;
    }
    default:
      return image.hasAlphaChannel() ? QtKind::ColourWithAlpha : QtKind::Colour;
  }
}

TIVPixelFormat FormatOf(QtKind kind) {
  switch (kind) {
    case QtKind::BlackAndWhite:
    case QtKind::BlackAndWhiteInverted:
      return TIVPixelFormat::iv1g;
    case QtKind::Gray:
      return TIVPixelFormat::iv8g;
    case QtKind::Palette:
      return TIVPixelFormat::iv8p;
    default:
      return TIVPixelFormat::iv24RGB;
  }
}

// Gives the bitmap the picture's size and format; a palette picture takes
// the image's colour table.
bool PrepareFor(QtKind kind, const QImage& image, int width, int height, TIVBitmap& bitmap) {
  if (!PrepareBitmap(bitmap, width, height, FormatOf(kind), kind == QtKind::ColourWithAlpha))
    return false;
  if (kind == QtKind::Palette) {
    const QList<QRgb> colors = image.colorTable();
    std::vector<TRGB> palette(256);
    const int used = static_cast<int>(std::min<qsizetype>(colors.size(), 256));
    for (int i = 0; i < used; ++i)
      palette[i] =
          TRGB{uint8_t(qBlue(colors[i])), uint8_t(qGreen(colors[i])), uint8_t(qRed(colors[i]))};
    bitmap.SetPalette(std::move(palette));
    bitmap.fPaletteUsed = used;
  }
  return true;
}

void CopyBlackAndWhite(const QImage& image, bool inverted, int top, TIVBitmap& bitmap) {
  const bool lsbFirst = image.format() == QImage::Format_MonoLSB;
  const size_t bytes = (static_cast<size_t>(image.width()) + 7) / 8;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* src = image.constScanLine(y);
    uint8_t* dst = bitmap.GetScanLine(top + y);
    for (size_t i = 0; i < bytes; ++i) {
      const uint8_t b = lsbFirst ? ReverseBits(src[i]) : src[i];
      dst[i] = inverted ? static_cast<uint8_t>(~b) : b;
    }
  }
}

// Gray images, and palette images whose palette is the gray ramp.
void CopyGray(const QImage& image, int top, TIVBitmap& bitmap) {
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* dst = bitmap.GetScanLine(top + y);
    if (image.format() == QImage::Format_Grayscale16) {
      const auto* src = reinterpret_cast<const quint16*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) dst[x] = static_cast<uint8_t>(src[x] >> 8);
    } else {
      std::memcpy(dst, image.constScanLine(y), static_cast<size_t>(image.width()));
    }
  }
}

void CopyIndexes(const QImage& image, int top, TIVBitmap& bitmap) {
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(bitmap.GetScanLine(top + y), image.constScanLine(y),
                static_cast<size_t>(image.width()));
}

// Any other image: colour, converted a few rows at a time, so that no
// second full copy is made.
void CopyColour(const QImage& image, int top, TIVBitmap& bitmap) {
  TIVBitmap* alpha = bitmap.HasAlphaChannel() ? bitmap.AlphaChannel() : nullptr;
  const QImage::Format target = alpha != nullptr ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  for (int first = 0; first < image.height(); first += kBandRows) {
    const int rows = std::min(kBandRows, image.height() - first);
    const bool asIs = image.format() == target;
    const QImage part =
        asIs ? image : image.copy(0, first, image.width(), rows).convertToFormat(target);
    const int partTop = asIs ? first : 0;
    for (int r = 0; r < rows; ++r) {
      const auto* src = reinterpret_cast<const QRgb*>(part.constScanLine(partTop + r));
      uint8_t* dst = bitmap.GetScanLine(top + first + r);
      for (int x = 0; x < image.width(); ++x) {
        dst[3 * x] = uint8_t(qBlue(src[x]));
        dst[3 * x + 1] = uint8_t(qGreen(src[x]));
        dst[3 * x + 2] = uint8_t(qRed(src[x]));
      }
      if (alpha != nullptr) {
        uint8_t* a = alpha->GetScanLine(top + first + r);
        for (int x = 0; x < image.width(); ++x) a[x] = uint8_t(qAlpha(src[x]));
      }
    }
  }
}

// Copies the image's rows into the bitmap from row top on.
void CopyRows(QtKind kind, const QImage& image, int top, TIVBitmap& bitmap) {
  switch (kind) {
    case QtKind::BlackAndWhite:
    case QtKind::BlackAndWhiteInverted:
      return CopyBlackAndWhite(image, kind == QtKind::BlackAndWhiteInverted, top, bitmap);
    case QtKind::Gray:
      return CopyGray(image, top, bitmap);
    case QtKind::Palette:
      return CopyIndexes(image, top, bitmap);
    default:
      return CopyColour(image, top, bitmap);
  }
}

// Bytes the finished picture of an image of this kind takes.
int64_t FinalBytes(QtKind kind, int width, int height) {
  return PictureBytes(width, height, BitsPerPixel(FormatOf(kind)), kind == QtKind::ColourWithAlpha);
}

// Qt's readers refuse an image over their allocation limit; with the
// picture held as well, half the cap is what one may take. Set once: the
// limit is shared by every reader in the process.
void LimitQtAllocations() {
  static std::once_flag once;
  std::call_once(once, [] {
    QImageReader::setAllocationLimit(static_cast<int>(std::max<int64_t>(1, MaxPictureBytes() >> 21)));
  });
}

std::unique_ptr<QImageReader> NewReader(QIODevice& device, const QByteArray& qtFormat) {
  auto reader = std::make_unique<QImageReader>(&device, qtFormat);
  reader->setAutoDetectImageFormat(false);
  return reader;
}

// Reads a picture whose reader can decode part of it, a band of rows at a
// time, so that the picture and one band are all that is held.
TPictureLoad ReadInBands(QIODevice& device, const QByteArray& qtFormat, QSize size,
                         TIVBitmap& bitmap) {
  const int width = size.width(), height = size.height();
  const TPictureLoad damaged = TPictureLoad::Failed(TPictureFailure::Damaged);
  const TPictureLoad tooLarge = TPictureLoad::TooLarge(width, height);
  // The largest the picture can be (colour with alpha), and a band of
  // 32-bit rows an eighth of it.
  const int64_t largest = PictureBytes(width, height, 24, true);
  if (largest < 0) return tooLarge;
  const int64_t rowBytes = 4 * int64_t{width};
  const int bandRows = static_cast<int>(
      std::clamp<int64_t>(std::max(kMinBandBytes, largest / 8) / rowBytes, 1, height));
  // Refused before a band is drawn when it would not fit, or could not be
  // shown, with transparency.
  if (!WithinPictureCap(largest + bandRows * rowBytes) ||
      !WithinPictureCap(ShownPictureBytes(width, height, 24, true)))
    return tooLarge;
  QtKind kind{};
  for (int top = 0; top < height; top += bandRows) {
    const int rows = std::min(bandRows, height - top);
    if (!device.seek(0)) return damaged;
    const std::unique_ptr<QImageReader> reader = NewReader(device, qtFormat);
    reader->setClipRect(QRect(0, top, width, rows));
    QImage band;
    const bool read = reader->read(&band) && band.size() == QSize(width, rows);
    if (read) band = Normalised(band);
    if (top > 0 && (!read || KindOf(band) != kind)) {
      ClearRowsFrom(bitmap, top);
      return damaged;
    }
    if (!read) return damaged;
    if (top == 0) {
      kind = KindOf(band);
      if (!PrepareFor(kind, band, width, height, bitmap)) return tooLarge;
    }
    CopyRows(kind, band, top, bitmap);
  }
  SyncAlphaFull(bitmap);
  return TPictureLoad::Loaded();
}

}  // namespace

TPictureLoad ReadWithQt(FILE* file, const QByteArray& qtFormat, TIVBitmap& bitmap) {
  const TPictureLoad damaged = TPictureLoad::Failed(TPictureFailure::Damaged);
  QFile device;
  if (!device.open(file, QIODevice::ReadOnly)) return damaged;
  LimitQtAllocations();
  const std::unique_ptr<QImageReader> reader = NewReader(device, qtFormat);
  const QSize size = reader->size();
  if (size.isValid() && reader->supportsOption(QImageIOHandler::ClipRect))
    return ReadInBands(device, qtFormat, size, bitmap);
  // The whole image is read first: it and the picture are held together.
  const int64_t imageBytes = size.isValid() ? PictureBytes(size.width(), size.height(), 32, false) : 0;
  if (imageBytes < 0 || !WithinPictureCap(2 * imageBytes))
    return TPictureLoad::TooLarge(size.width(), size.height());
  QImage image;
  if (!reader->read(&image) || image.isNull()) return damaged;
  image = Normalised(image);
  const QtKind kind = KindOf(image);
  if (!WithinPictureCap(FinalBytes(kind, image.width(), image.height()) + image.sizeInBytes()) ||
      !PrepareFor(kind, image, image.width(), image.height(), bitmap))
    return TPictureLoad::TooLarge(image.width(), image.height());
  CopyRows(kind, image, 0, bitmap);
  SyncAlphaFull(bitmap);
  return TPictureLoad::Loaded();
}

}  // namespace iv
