#pragma once
// Reading and writing one pixel of a bitmap row as a framework colour, for
// every pixel format. Used where a picture has to be filled or converted;
// drawing takes the held formats as they are.

#include "ivbitmap.h"

#include <QRgb>

#include <cstdint>
#include <vector>

namespace iv {

// The colour of pixel x of a row in the given format. An iv8p index beyond
// the palette reads as black.
QRgb ReadPixel(TIVPixelFormat format, const uint8_t* row, int32_t x,
               const std::vector<TRGB>& palette);

// Stores the colour as pixel x of a row in the given format: gray formats
// take its gray level, iv8p the nearest palette entry.
void WritePixel(TIVPixelFormat format, uint8_t* row, int32_t x, QRgb color,
                const std::vector<TRGB>& palette);

}  // namespace iv
