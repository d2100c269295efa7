#pragma once
// What every picture reader does to the bitmap it fills.

#include <cstdint>

#include "imageview/model/ivbitmap.h"

namespace iv {

// Gives the bitmap the picture's size and format, after checking it against
// the memory cap: rows of undefined content, display fields at their
// defaults, no palette content, and an opaque alpha channel when withAlpha
// (none otherwise). False, the bitmap untouched, for a picture that would
// not fit the cap with the copies the view keeps to show it;
// false, the bitmap empty, when the memory cannot be had.
bool PrepareBitmap(TIVBitmap& bitmap, int64_t width, int64_t height, TIVPixelFormat format,
                   bool withAlpha);

// Sets the alpha channel's full flag from its bytes, once a reader has
// filled them.
void SyncAlphaFull(TIVBitmap& bitmap);

// Zeroes rows firstRow .. Height() - 1: a reader that stops early leaves no
// stale memory in the picture.
void ClearRowsFrom(TIVBitmap& bitmap, int32_t firstRow);

// One row of c, m, y, k bytes to b, g, r pixels. Inverted rows hold 255 for
// no ink (the way Adobe's programs store CMYK JPEGs).
void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, int32_t width, bool inverted);

}  // namespace iv
