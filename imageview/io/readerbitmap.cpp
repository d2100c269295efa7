/*
 * Shared steps of the picture readers. PrepareBitmap checks the size against the cap and sizes the
 * bitmap before any decoding. The reader then fills the rows, using CmykRowToBgr for CMYK data.
 * SyncAlphaFull runs once the alpha bytes are written, and ClearRowsFrom blanks the rows a failed
 * read did not reach.
 */
#include "readerbitmap.h"

#include <cstring>

#include "picturelimits.h"

namespace iv {

bool PrepareBitmap(TIVBitmap& bitmap, int64_t width, int64_t height, TIVPixelFormat format,
                   bool withAlpha) {
  // The view's copies count as well: a picture that could be read but not
  // shown within the cap is refused before anything is decoded.
  if (!WithinPictureCap(ShownPictureBytes(width, height, BitsPerPixel(format), withAlpha)))
    return false;
  if (!bitmap.Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height), format))
    return false;
  bitmap.RemoveAlphaChannel();
  if (withAlpha && bitmap.AlphaChannel()->IsEmpty()) {
    bitmap.FreeImage();
    return false;
  }
  bitmap.fFull = false;
  bitmap.fPaletteUsed = 256;
  bitmap.fBlackValue = 0.0;
  bitmap.fWhiteValue = 0.0;
  bitmap.fChannelOffset = {0, 0, 0, 0};
  bitmap.fEnableChannelOffset = false;
  bitmap.fContrast = 0;
  return true;
}

void SyncAlphaFull(TIVBitmap& bitmap) {
  if (!bitmap.HasAlphaChannel()) return;
  TIVBitmap& alpha = *bitmap.AlphaChannel();
  bool full = true;
  for (int32_t y = 0; y < alpha.Height() && full; ++y) {
    const uint8_t* row = alpha.GetScanLine(y);
    // The scan stops at the first byte below 255, so an alpha channel that is not fully opaque is
    // rejected quickly.
    for (int32_t x = 0; x < alpha.Width() && full; ++x) full = row[x] == 255;
  }
  alpha.fFull = full;
}

void ClearRowsFrom(TIVBitmap& bitmap, int32_t firstRow) {
  // A negative first row is read as 0, which clears the whole picture.
  for (int32_t y = firstRow < 0 ? 0 : firstRow; y < bitmap.Height(); ++y)
    std::memset(bitmap.GetScanLine(y), 0, static_cast<size_t>(bitmap.RowLen()));
}

void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, int32_t width, bool inverted) {
  for (int32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    // With ink amounts inverted, each byte is already 255 - ink.
    const unsigned flip = inverted ? 0 : 255;
    const unsigned c = cmyk[0] ^ flip, m = cmyk[1] ^ flip, y = cmyk[2] ^ flip, k = cmyk[3] ^ flip;
    // Each channel is the product of two inverted amounts scaled back to 0..255 with rounding: y'
    // 128 and k' 255 give (128*255+127)/255 = 128.
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

}  // namespace iv
