#pragma once
// The other picture formats through Qt's image readers (BMP, GIF, TIFF,
// PNM, TGA, WebP, ...): the first image of the file, converted to the
// bitmap's formats.

#include <QByteArray>
#include <cstdio>

#include "imageview/model/ivbitmap.h"
#include "pictureload.h"

namespace iv {

// Reads with the Qt reader of that key, never guessing the format from the
// content. Black-and-white images arrive as iv1g, gray as iv8g, other
// palettes as iv8p and everything else as iv24RGB, with the bitmap's alpha
// channel when the image has transparency. A reader that can decode part
// of an image (SVG) is read a band of rows at a time, so that no full-size
// image is held next to the picture. Damaged for data it cannot decode, the
// bitmap untouched, or cleared past the last band read when a later band
// fails; TooLarge for a picture over the memory cap.
TPictureLoad ReadWithQt(FILE* file, const QByteArray& qtFormat, TIVBitmap& bitmap);

}  // namespace iv
