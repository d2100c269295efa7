#pragma once
// Pictures and helpers shared by the image view widget's tests.

#include <QImage>

#include <cstdint>

namespace widgettest {

// A picture of pseudo-random colours (fixed by `seed`). No channel ever
// takes the value 97, so no picture pixel looks like the outer mark.
QImage NoisePicture(int width, int height, uint32_t seed, QImage::Format format);

// A picture whose colours change slowly from pixel to pixel.
QImage SmoothPicture(int width, int height, QImage::Format format);

// Largest difference of one channel between two images of equal size (b,
// g, r and a of 32-bit pixels); -1 for images of different sizes.
int MaxChannelDifference(const QImage& a, const QImage& b);

}  // namespace widgettest
