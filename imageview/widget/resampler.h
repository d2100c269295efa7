#pragma once
// Resampling of a picture to display pixels. Display pixel X of a picture
// shown at scale s (display pixels per picture pixel) is centred on picture
// position (X + 0.5) / s - 0.5, held between the first and the last picture
// pixel; the kernel is widened by 1 / s when the picture is reduced. Taps
// that fall outside the picture are left out and the remaining weights are
// normalized. At scale 1 pixels are copied 1:1.
//
// Weights are 14-bit fixed point summing to exactly 1.0, so a pixel value
// that is the same over the whole window comes out unchanged, and every
// output pixel depends only on its own display position: a rectangle drawn
// in pieces equals the rectangle drawn at once.

#include "imageview/model/ivtypes.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace iv {

// Rows of 32-bit b, g, r, a pixels (alpha premultiplied) or of 24-bit b, g,
// r pixels. The caller keeps the rows alive while the source is used.
struct PixelSource {
  const uint8_t* bits = nullptr;
  int64_t stride = 0;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;  // 3 or 4
  // The fourth byte carries no alpha: every pixel counts as opaque.
  bool opaque = true;
  // Set when the rows are stored nowhere: row y is then rows 2y and 2y + 1
  // of *halves halved as they are read (bits stays null).
  const PixelSource* halves = nullptr;

  const uint8_t* Row(int y) const { return bits + stride * y; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Turns count 24-bit b, g, r pixels into opaque 32-bit b, g, r, a pixels.
void ExpandBgr(const uint8_t* in, int count, uint8_t* out);

enum class ResampleKernel { Nearest, Linear, Lanczos3 };

// Builds the kernels' tables, which the first resample would otherwise
// build on its way (for an idle moment before the first zoom).
void PrepareKernels();

// The kernel that draws the view's zoom filter: nearest for the filters
// without interpolation, Lanczos-3 for rfLanczos3, linear otherwise.
ResampleKernel KernelForFilter(TResampleFilter filter);

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// One axis: output position i reads `taps` source positions from first[i]
// on, with weights[i * taps + t] in 1/kWeightOne (unused taps weigh 0).
struct AxisWeights {
  int taps = 0;
  std::vector<int32_t> first;
  std::vector<int16_t> weights;
};

// Weights of output positions outBegin .. outBegin + outCount - 1 for a
// source of sourceLength positions shown at `scale`.
AxisWeights ComputeAxisWeights(ResampleKernel kernel, int sourceLength, double scale,
                               int outBegin, int outCount);

// Writes the display pixels `rect` (display coordinates of the whole
// picture shown at scaleX, scaleY) as 32-bit b, g, r, a premultiplied rows
// to dest. Rows are shared out among threads.
void Resample(const PixelSource& source, double scaleX, double scaleY, ResampleKernel kernel,
              const QRect& rect, uint8_t* dest, int64_t destStride);

}  // namespace iv
