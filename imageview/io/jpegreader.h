#pragma once
// JPEG pictures through libjpeg-turbo, decoded straight into the bitmap's
// rows: colour as iv24RGB, gray as iv8g, CMYK and YCCK converted to iv24RGB.

#include <cstdio>

#include "imageview/model/ivbitmap.h"
#include "pictureload.h"

namespace iv {

// Damaged for data it cannot decode (a file that ends early included), with
// the bitmap as far as it got; TooLarge for a picture over the memory cap.
TPictureLoad ReadJpeg(FILE* file, TIVBitmap& bitmap);

}  // namespace iv
