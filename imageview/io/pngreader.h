#pragma once
// PNG pictures through libspng, decoded a row at a time into the bitmap's
// rows: 1-bit gray as iv1g, other gray as iv8g, palette as iv8p, colour as
// iv24RGB; 16-bit samples are cut to their high byte. Transparency (an
// alpha channel, or a transparent palette entry or colour) gives iv24RGB
// with the bitmap's alpha channel. Gamma and the other ancillary chunks
// leave the pixels as stored; only the transparency chunk is read.

#include <cstdio>

#include "imageview/model/ivbitmap.h"
#include "pictureload.h"

namespace iv {

// Damaged for data it cannot decode (a damaged chunk or a file that ends
// early), with the bitmap as far as it got; TooLarge for a picture over the
// memory cap.
TPictureLoad ReadPng(FILE* file, TIVBitmap& bitmap);

}  // namespace iv
