#pragma once
// The picture the benchmarks measure with: a knitting chart's look, white
// ground, grid lines every 20 pixels, coloured symbols in a third of the
// cells, and optionally some noise, as a scanned chart has.

#include <QImage>

namespace bench {

QImage ChartPicture(int width, int height, bool withNoise);

}  // namespace bench
