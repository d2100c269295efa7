#pragma once
// A picture that packs like a real knitting chart (about 20:1 under zlib's
// default level, as charts made from scanned or exported patterns do):
// white ground, thin grid lines with a heavier line every ten cells,
// coloured cells and symbols, and the soft edges and slight noise such
// pictures carry. Also the band the program selects on a fresh chart.

#include "imageview/model/imageview.h"

#include <cstdint>

namespace bench {

// Gives the view's current layer a 24-bit chart-like picture of that size.
void DrawChartLikePicture(iv::TImageView& view, int32_t width, int32_t height);

// The program's default band: one cell row near the bottom, the whole width.
void SelectBand(iv::TImageView& view);

// Width and height of a 3:2 chart of about `megapixels` million pixels.
int32_t ChartWidth(int megapixels);
int32_t ChartHeight(int megapixels);

}  // namespace bench
