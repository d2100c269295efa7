#pragma once
// JPEG 2000 pictures through OpenJPEG: one component as iv8g, two as gray
// with alpha, three or more as colour (iv24RGB, the fourth component its
// alpha channel); YCC and CMYK pictures are converted to colour.

#include <cstdint>
#include <cstdio>

#include "imageview/model/ivbitmap.h"
#include "pictureload.h"

namespace iv {

// jp2Container: the JP2 box format (.jp2) rather than a bare codestream.
// Damaged for data it cannot decode, TooLarge for a picture over the
// memory cap; the bitmap untouched either way.
TPictureLoad ReadJpeg2000(FILE* file, int64_t fileSize, bool jp2Container, TIVBitmap& bitmap);

}  // namespace iv
