#pragma once
// The loader tests' picture: 16 x 16 pixels in four 8 x 8 quadrants
// (top left, top right, bottom left, bottom right), each of one value, so
// that lossy codecs give it back nearly exactly.

#include <QImage>
#include <QRgb>
#include <array>
#include <functional>

#include "imageview/model/ivbitmap.h"
#include "picture_writers.h"

namespace iv::test {

constexpr int kSide = 16;
using Quad = std::array<QRgb, 4>;

// Opaque colours, colours with alpha, gray levels, black and white.
constexpr Quad kColours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
constexpr Quad kAlphaColours = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128), qRgba(0, 0, 255, 64),
                                qRgba(255, 255, 255, 255)};
constexpr Quad kGrays = {qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)};
constexpr Quad kBlackWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255),
                              qRgb(0, 0, 0)};

inline int QuadrantOf(int x, int y) { return (x >= kSide / 2 ? 1 : 0) + (y >= kSide / 2 ? 2 : 0); }

// Rows of rowBytes bytes; put(row, x, quadrant) stores pixel x.
Rows QuadrantRows(int rowBytes, const std::function<void(uint8_t* row, int x, int q)>& put);

// The picture as a framework image of the given format.
QImage QuadrantImage(const Quad& colours, QImage::Format format);

// Colour (alpha included, 255 without an alpha channel) of a bitmap pixel,
// read straight from the rows: iv1g bits (1 = white), iv8g levels, iv8p
// palette entries, iv24RGB as b, g, r bytes.
QRgb BitmapPixel(const TIVBitmap& bitmap, int x, int y);

// A 3 x 2 iv24RGB picture of one colour, to see whether a reader touched it.
void FillWitness(TIVBitmap& bitmap);
bool IsWitness(const TIVBitmap& bitmap);

}  // namespace iv::test
