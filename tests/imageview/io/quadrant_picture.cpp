/*
 * Builds the tests' four-quadrant picture either as raw rows for a codec or as a QImage. It reads
 * pixels back out of a decoded TIVBitmap so they can be compared with the picture. It also marks a
 * bitmap with a fixed witness pattern, so a test can tell whether a loader changed it.
 */
#include "quadrant_picture.h"

namespace iv::test {

Rows QuadrantRows(int rowBytes, const std::function<void(uint8_t* row, int x, int q)>& put) {
  // Rows start zeroed, so bytes that put never writes, such as padding, stay 0.
  Rows rows(kSide, std::vector<uint8_t>(static_cast<size_t>(rowBytes), 0));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) put(rows[y].data(), x, QuadrantOf(x, y));
  return rows;
}

QImage QuadrantImage(const Quad& colours, QImage::Format format) {
  // The picture is drawn in ARGB32 first so alpha colours survive until the final conversion.
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) image.setPixel(x, y, colours[QuadrantOf(x, y)]);
  return image.convertToFormat(format);
}

QRgb BitmapPixel(const TIVBitmap& bitmap, int x, int y) {
  const uint8_t* row = bitmap.GetScanLine(y);
  // Alpha comes from the alpha channel's byte x in row y when there is one.
  const int alpha = bitmap.HasAlphaChannel() ? bitmap.AlphaChannelIfAny()->GetScanLine(y)[x] : 255;
  switch (bitmap.PixelFormat()) {
    case TIVPixelFormat::iv1g: {
      // Bits run from the most significant: pixel 10 is bit 7 - 2 = 5 of byte 1.
      const int level = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      return qRgba(level, level, level, alpha);
    }
    case TIVPixelFormat::iv8g:
      return qRgba(row[x], row[x], row[x], alpha);
    case TIVPixelFormat::iv8p: {
      const TRGB entry = bitmap.Palette().at(row[x]);
      return qRgba(entry.r, entry.g, entry.b, alpha);
    }
    case TIVPixelFormat::iv24RGB:
      return qRgba(row[3 * x + 2], row[3 * x + 1], row[3 * x], alpha);
    default:
      // Any other pixel format gives 0.
      return 0;
  }
}

void FillWitness(TIVBitmap& bitmap) {
  bitmap.Allocate(3, 2, TIVPixelFormat::iv24RGB);
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 9; ++i) bitmap.GetScanLine(y)[i] = static_cast<uint8_t>(40 + i);
}

bool IsWitness(const TIVBitmap& bitmap) {
  // The size and format are checked first, so a reader that reallocated the bitmap fails before
  // any row is read.
  if (bitmap.Width() != 3 || bitmap.Height() != 2 ||
      bitmap.PixelFormat() != TIVPixelFormat::iv24RGB)
    return false;
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 9; ++i)
      if (bitmap.GetScanLine(y)[i] != 40 + i) return false;
  return true;
}

}  // namespace iv::test
