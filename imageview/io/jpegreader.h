#pragma once
// JPEG pictures through libjpeg-turbo, decoded straight into the bitmap's
// rows: colour as iv24RGB, gray as iv8g, CMYK and YCCK converted to iv24RGB.

#include <cstdio>

#include "imageview/model/ivbitmap.h"

namespace iv {

// False for data it cannot decode (a file that ends early included), with
// the bitmap as far as it got.
bool ReadJpeg(FILE* file, TIVBitmap& bitmap);

}  // namespace iv
