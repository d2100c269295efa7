#include "qtreader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <vector>

#include "picturelimits.h"
#include "readerbitmap.h"

namespace iv {
namespace {

constexpr QRgb kOpaqueBlack = 0xFF000000;
constexpr QRgb kOpaqueWhite = 0xFFFFFFFF;

// Rows converted at a time, so that no second full copy is made.
constexpr int kBandRows = 64;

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

bool CopyBlackAndWhite(const QImage& image, bool inverted, TIVBitmap& bitmap) {
  if (!PrepareBitmap(bitmap, image.width(), image.height(), TIVPixelFormat::iv1g, false))
    return false;
  const bool lsbFirst = image.format() == QImage::Format_MonoLSB;
  const size_t bytes = (static_cast<size_t>(image.width()) + 7) / 8;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* src = image.constScanLine(y);
    uint8_t* dst = bitmap.GetScanLine(y);
    for (size_t i = 0; i < bytes; ++i) {
      const uint8_t b = lsbFirst ? ReverseBits(src[i]) : src[i];
      dst[i] = inverted ? static_cast<uint8_t>(~b) : b;
    }
  }
  return true;
}

// Gray images, and palette images whose palette is the gray ramp.
bool CopyGray(const QImage& image, TIVBitmap& bitmap) {
  if (!PrepareBitmap(bitmap, image.width(), image.height(), TIVPixelFormat::iv8g, false))
    return false;
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* dst = bitmap.GetScanLine(y);
    if (image.format() == QImage::Format_Grayscale16) {
      const auto* src = reinterpret_cast<const quint16*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) dst[x] = static_cast<uint8_t>(src[x] >> 8);
    } else {
      std::memcpy(dst, image.constScanLine(y), static_cast<size_t>(image.width()));
    }
  }
  return true;
}

bool CopyPalette(const QImage& image, TIVBitmap& bitmap) {
  if (!PrepareBitmap(bitmap, image.width(), image.height(), TIVPixelFormat::iv8p, false))
    return false;
  const QList<QRgb> colors = image.colorTable();
  std::vector<TRGB> palette(256);
  const int used = static_cast<int>(std::min<qsizetype>(colors.size(), 256));
  for (int i = 0; i < used; ++i)
    palette[i] =
        TRGB{uint8_t(qBlue(colors[i])), uint8_t(qGreen(colors[i])), uint8_t(qRed(colors[i]))};
  bitmap.SetPalette(std::move(palette));
  bitmap.fPaletteUsed = used;
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(bitmap.GetScanLine(y), image.constScanLine(y), static_cast<size_t>(image.width()));
  return true;
}

// Any other image: colour, converted a band of rows at a time.
bool CopyColour(const QImage& image, TIVBitmap& bitmap) {
  const bool withAlpha = image.hasAlphaChannel();
  if (!PrepareBitmap(bitmap, image.width(), image.height(), TIVPixelFormat::iv24RGB, withAlpha))
    return false;
  TIVBitmap* alpha = withAlpha ? bitmap.AlphaChannel() : nullptr;
  const QImage::Format target = withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  for (int top = 0; top < image.height(); top += kBandRows) {
    const int rows = std::min(kBandRows, image.height() - top);
    QImage band = image.format() == target
                      ? image
                      : image.copy(0, top, image.width(), rows).convertToFormat(target);
    const int bandTop = image.format() == target ? top : 0;
    for (int r = 0; r < rows; ++r) {
      const auto* src = reinterpret_cast<const QRgb*>(band.constScanLine(bandTop + r));
      uint8_t* dst = bitmap.GetScanLine(top + r);
      for (int x = 0; x < image.width(); ++x) {
        dst[3 * x] = uint8_t(qBlue(src[x]));
        dst[3 * x + 1] = uint8_t(qGreen(src[x]));
        dst[3 * x + 2] = uint8_t(qRed(src[x]));
      }
      if (alpha != nullptr) {
        uint8_t* a = alpha->GetScanLine(top + r);
        for (int x = 0; x < image.width(); ++x) a[x] = uint8_t(qAlpha(src[x]));
      }
    }
  }
  SyncAlphaFull(bitmap);
  return true;
}

bool ImageToBitmap(const QImage& image, TIVBitmap& bitmap) {
  if (image.isNull()) return false;
  bool inverted = false;
  if (IsBlackAndWhite(image, inverted)) return CopyBlackAndWhite(image, inverted, bitmap);
  switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
      return CopyGray(image, bitmap);
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      // Other two-colour palettes: as a palette image.
      return ImageToBitmap(image.convertToFormat(QImage::Format_Indexed8), bitmap);
    case QImage::Format_Indexed8: {
      const QList<QRgb> colors = image.colorTable();
      if (HasTransparentEntry(colors)) return CopyColour(image, bitmap);
      return IsGrayRamp(colors) ? CopyGray(image, bitmap) : CopyPalette(image, bitmap);
    }
    default:
      return CopyColour(image, bitmap);
  }
}

}  // namespace

bool ReadWithQt(FILE* file, const QByteArray& qtFormat, TIVBitmap& bitmap) {
  QFile device;
  if (!device.open(file, QIODevice::ReadOnly)) return false;
  QImageReader::setAllocationLimit(static_cast<int>(MaxPictureBytes() >> 20));
  QImageReader reader(&device, qtFormat);
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (size.isValid() && !WithinPictureCap(size.width(), size.height(), 32, false)) return false;
  QImage image;
  if (!reader.read(&image)) return false;
  return ImageToBitmap(image, bitmap);
}

}  // namespace iv
