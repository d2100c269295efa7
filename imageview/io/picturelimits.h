#pragma once
// The one memory cap every picture reader keeps to: the whole load, the
// picture and every buffer a decoder holds at the same time, must fit in
// it, whatever the file's header says.

#include <cstdint>

namespace iv {

// min(2 GiB, half the machine's physical memory), or the lowered cap.
int64_t MaxPictureBytes();

// Lowers the cap for the rest of the process (a larger value changes
// nothing): tests and fuzz targets make an allocation past a small cap show.
void LowerPictureCap(int64_t bytes);

// Bytes of a width x height picture of bitsPerPixel bits (rows padded to 4
// bytes), plus an 8-bit alpha channel when withAlpha; -1 for a width or
// height of 0 or less or too large to compute with.
int64_t PictureBytes(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha);

// Bytes of such a picture together with what the view keeps to show it: a
// 32-bit copy unless the picture is 24- or 32-bit without alpha, and the
// reduced copies (a third of the pixels, at three bytes a pixel for a 24-bit
// picture without alpha, else four). -1 as PictureBytes.
int64_t ShownPictureBytes(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha);

// True when such a picture fits the cap.
bool WithinPictureCap(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha);

// True when a load that holds this many bytes at once fits the cap.
bool WithinPictureCap(int64_t bytes);

}  // namespace iv
