#pragma once
// Halving of a picture: each pixel of the half-size copy averages 2 x 2
// pixels, an odd last row or column averaged with itself. A part of a row
// can be halved on its own, so that a frame can read a reduced copy that is
// not built yet straight from the rows it halves, with the same pixels.

#include "resampler.h"

#include <cstdint>

namespace iv {

// Scratch bytes HalveRowPart needs for `count` output pixels.
int64_t HalvingScratchBytes(const PixelSource& in, int count);

// Columns [begin, begin + count) of row y of `in` halved, as 32-bit b, g,
// r, a pixels (alpha 255 where `in` is opaque). `scratch` holds
// HalvingScratchBytes(in, count) bytes.
void HalveRowPart(const PixelSource& in, int y, int begin, int count, uint8_t* out,
                  uint8_t* scratch);

// Turns count opaque 32-bit b, g, r, a pixels into 24-bit b, g, r pixels.
void PackBgr(const uint8_t* in, int count, uint8_t* out);

// The size of the half-size copy of `in` in 32-bit pixels, its rows not yet
// anywhere.
PixelSource HalfSizeOf(const PixelSource& in);

}  // namespace iv
