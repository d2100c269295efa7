#pragma once
// The one memory cap every picture reader checks before it allocates: a
// picture whose pixel bytes exceed it is refused, whatever its header says.

#include <cstdint>

namespace iv {

// min(2 GiB, half the machine's physical memory).
int64_t MaxPictureBytes();

// True when a width x height picture of bitsPerPixel bits (rows padded to 4
// bytes), plus an 8-bit alpha channel when withAlpha, fits the cap. False
// for a width or height of 0 or less.
bool WithinPictureCap(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha);

// True when a reader's own working buffer of this many bytes fits the cap.
bool WithinPictureCap(int64_t bytes);

}  // namespace iv
