#include "resampler.h"

#include "halving.h"
#include "parallelrows.h"
#include "vectorunits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>


namespace iv {
namespace {

// Horizontal results keep 6 bits below the 8-bit value: 255 becomes 16320.
constexpr int kHorizontalShift = 8;
constexpr int kVerticalShift = 2 * kWeightBits - kHorizontalShift;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double KernelRadius(ResampleKernel kernel) {
  return kernel == ResampleKernel::Lanczos3 ? 3.0 : 1.0;
}

// Lanczos-3 sampled finely enough that interpolating between samples is
// exact to far below one step of the 14-bit weights.
class Lanczos3Table {
 public:
  static constexpr int kStepsPerUnit = 4096;

  Lanczos3Table() : fValues(3 * kStepsPerUnit + 2) {
    for (size_t i = 0; i < fValues.size(); ++i) {
      const double x = double(i) / kStepsPerUnit;
      fValues[i] = x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    }
  }

  double operator()(double x) const {
    const double at = std::fabs(x) * kStepsPerUnit;
    if (at >= 3.0 * kStepsPerUnit) return 0.0;
    const size_t i = static_cast<size_t>(at);
    const double t = at - double(i);
    return fValues[i] + (fValues[i + 1] - fValues[i]) * t;
  }

 private:
  std::vector<double> fValues;
};

// Built once, at its first use: some 25 000 sines, about half a millisecond.
const Lanczos3Table& Lanczos3() {
  static const Lanczos3Table table;
  return table;
}

double KernelValue(ResampleKernel kernel, double x) {
  if (kernel == ResampleKernel::Lanczos3) return Lanczos3()(x);
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

int ClampIndex(double position, int length) {
  return static_cast<int>(std::clamp(std::floor(position), 0.0, double(length - 1)));
}

// Source columns [spanBegin, spanBegin + count) of row y as 32-bit pixels,
// the fourth byte as stored, and with `pairEnd` the pixel after the span
// where the row has it: in place where the row holds them so, else in
// `span`. `scratch` holds what halving a source's row needs.
const uint8_t* LoadRow(const PixelSource& source, int y, int spanBegin, int count, uint8_t* span,
                       uint8_t* scratch, bool pairEnd) {
  if (source.halves) {
    HalveRowPart(*source.halves, y, spanBegin, count, span, scratch);
    return span;
  }
  const uint8_t* in = source.Row(y) + int64_t(spanBegin) * source.bytesPerPixel;
  if (source.bytesPerPixel == 4) {
    if (!pairEnd || spanBegin + count < source.width) return in;
    std::memcpy(span, in, size_t(count) * 4);
    return span;
  }
  ExpandBgr(in, count, span);
  return span;
}

// The source row as the horizontal pass reads it: entry p holds pixels p
// and p + 1 as 16-bit values b, b', g, g', r, r', a, a', so that one
// multiply-add applies a pair of taps to all four channels.
constexpr int kPairValues = 8;

// Turns count + 1 pixels (32-bit b, g, r, a) into count entries; with
// `opaque` every alpha becomes 255.
void PairRow(const uint8_t* pixels, int count, bool opaque, int16_t* out) {
  int p = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(opaque ? int32_t(0xFF000000u) : 0);
  // Four entries from pixels p .. p + 4 at a time.
  for (; p + 4 <= count; p += 4) {
    const __m128i a = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + p * 4)), alpha);
    const __m128i b = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + p * 4 + 4)), alpha);
    const __m128i lo = _mm_unpacklo_epi8(a, b);
    const __m128i hi = _mm_unpackhi_epi8(a, b);
    auto* o = reinterpret_cast<__m128i*>(out + p * kPairValues);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi8(lo, zero));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi8(lo, zero));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi8(hi, zero));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi8(hi, zero));
  }
#endif
  for (; p < count; ++p) {
    for (int c = 0; c < 4; ++c) {
      const bool full = opaque && c == 3;
      out[p * kPairValues + 2 * c] = full ? 255 : pixels[p * 4 + c];
      out[p * kPairValues + 2 * c + 1] = full ? 255 : pixels[p * 4 + 4 + c];
    }
  }
}

// The horizontal weights as the inner loop reads them: output pixels in
// groups of two; for each group and pair of taps (an odd last tap paired
// with a weight of 0) the pair's two 16-bit weights, low tap first, four
// times for the first pixel of the group, then four times for the second.
struct PairedWeights {
  int pairs = 0;
  std::vector<int32_t> values;

  size_t Index(int x, int pair) const {
    return ((size_t(x / 2) * size_t(pairs) + size_t(pair)) * 2 + size_t(x % 2)) * 4;
  }
  const int32_t* At(int x, int pair) const { return values.data() + Index(x, pair); }
};

PairedWeights PairWeights(const AxisWeights& wx) {
  PairedWeights paired;
  paired.pairs = (wx.taps + 1) / 2;
  const size_t count = wx.first.size();
  paired.values.assign((count + 1) / 2 * 2 * size_t(paired.pairs) * 4, 0);
  for (size_t x = 0; x < count; ++x) {
    const int16_t* w = wx.weights.data() + x * size_t(wx.taps);
    for (int j = 0; j < paired.pairs; ++j) {
      const int t = 2 * j;
      const uint16_t high = t + 1 < wx.taps ? uint16_t(w[t + 1]) : 0;
      const auto both = int32_t(uint32_t(uint16_t(w[t])) | uint32_t(high) << 16);
      std::fill_n(paired.values.begin() + ptrdiff_t(paired.Index(int(x), j)), 4, both);
    }
  }
  return paired;
}

// Filters one paired row along x into four 16-bit values per output pixel
// from output pixel x on.
void HorizontalRowFrom(int x, const int16_t* pairs, int spanBegin, const AxisWeights& wx,
                       const PairedWeights& paired, int16_t* out) {
  const int count = static_cast<int>(wx.first.size());
  for (; x < count; ++x) {
    const int16_t* p = pairs + int64_t(wx.first[size_t(x)] - spanBegin) * kPairValues;
#ifdef __SSE2__
    __m128i acc = _mm_set1_epi32(1 << (kHorizontalShift - 1));
    for (int j = 0; j < paired.pairs; ++j) {
      const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j * 2 * kPairValues));
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paired.At(x, j)));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(two, w));
    }
    acc = _mm_srai_epi32(acc, kHorizontalShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * 4), _mm_packs_epi32(acc, acc));
#else
    for (int c = 0; c < 4; ++c) {
      int32_t sum = 1 << (kHorizontalShift - 1);
      for (int j = 0; j < paired.pairs; ++j) {
        const int32_t w = paired.At(x, j)[0];
        const int16_t* two = p + j * 2 * kPairValues + 2 * c;
        sum += int16_t(w & 0xFFFF) * two[0] + int16_t(w >> 16) * two[1];
      }
      out[x * 4 + c] = int16_t(std::clamp(sum >> kHorizontalShift, -32768, 32767));
    }
#endif
  }
}

// Filters `taps` horizontal results along y into `values` bytes from value
// i on.
void VerticalRowFrom(int i, const int16_t* const* rows, const int16_t* w, int taps, int values,
                     uint8_t* out) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(1 << (kVerticalShift - 1));
  for (; i + 8 <= values; i += 8) {
    __m128i lo = round;
    __m128i hi = round;
    int t = 0;
    for (; t + 1 < taps; t += 2) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + i));
      const __m128i weights =
          _mm_set1_epi32(int32_t(uint16_t(w[t])) | int32_t(uint32_t(uint16_t(w[t + 1])) << 16));
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights));
    }
    if (t < taps) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + i));
      const __m128i weights = _mm_set1_epi32(uint16_t(w[t]));
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, zero), weights));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, zero), weights));
    }
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(lo, kVerticalShift),
                                          _mm_srai_epi32(hi, kVerticalShift));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
  }
#endif
  for (; i < values; ++i) {
    int32_t sum = 1 << (kVerticalShift - 1);
    for (int t = 0; t < taps; ++t) sum += w[t] * rows[t][i];
    out[i] = uint8_t(std::clamp(sum >> kVerticalShift, 0, 255));
  }
}

#ifdef QV_WIDE_VECTORS
// The same two passes on 256-bit vectors, for processors that have them:
// two output pixels at a time along x, 32 values at a time along y. The
// sums are the same, so the results are the same to the bit.
__attribute__((target("avx2"))) void HorizontalRowWide(const int16_t* pairs, int spanBegin,
                                                        const AxisWeights& wx,
                                                        const PairedWeights& paired,
                                                        int16_t* out) {
  const int count = static_cast<int>(wx.first.size());
  const __m256i round = _mm256_set1_epi32(1 << (kHorizontalShift - 1));
  int x = 0;
  for (; x + 2 <= count; x += 2) {
    const int16_t* p0 = pairs + int64_t(wx.first[size_t(x)] - spanBegin) * kPairValues;
    const int16_t* p1 = pairs + int64_t(wx.first[size_t(x) + 1] - spanBegin) * kPairValues;
    const int32_t* w = paired.At(x, 0);
    __m256i acc = round;
    for (int j = 0; j < paired.pairs; ++j) {
      const __m256i two = _mm256_inserti128_si256(
          _mm256_castsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + j * 2 * kPairValues))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + j * 2 * kPairValues)), 1);
      acc = _mm256_add_epi32(
          acc, _mm256_madd_epi16(two, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j * 8))));
    }
    acc = _mm256_srai_epi32(acc, kHorizontalShift);
    // Pixel x in the low half, x + 1 in the high half: bring both together.
    const __m256i both = _mm256_permute4x64_epi64(_mm256_packs_epi32(acc, acc), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm256_castsi256_si128(both));
  }
  HorizontalRowFrom(x, pairs, spanBegin, wx, paired, out);
}

__attribute__((target("avx2"))) void VerticalRowWide(const int16_t* const* rows, const int16_t* w,
                                                      int taps, int values, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi32(1 << (kVerticalShift - 1));
  int i = 0;
  for (; i + 32 <= values; i += 32) {
    __m256i sums[4] = {round, round, round, round};
    for (int t = 0; t < taps; t += 2) {
      // An odd last tap is paired with zeros.
      const bool single = t + 1 == taps;
      const uint16_t second = single ? 0 : uint16_t(w[t + 1]);
      const __m256i weights =
          _mm256_set1_epi32(int32_t(uint16_t(w[t])) | int32_t(uint32_t(second) << 16));
      for (int half = 0; half < 2; ++half) {
        const int16_t* a = rows[t] + i + 16 * half;
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        const __m256i vb =
            single ? zero
                   : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t + 1] + i + 16 * half));
        sums[2 * half] = _mm256_add_epi32(
            sums[2 * half], _mm256_madd_epi16(_mm256_unpacklo_epi16(va, vb), weights));
        sums[2 * half + 1] = _mm256_add_epi32(
            sums[2 * half + 1], _mm256_madd_epi16(_mm256_unpackhi_epi16(va, vb), weights));
      }
    }
    for (__m256i& sum : sums) sum = _mm256_srai_epi32(sum, kVerticalShift);
    // Within each 128-bit half the packs keep the order; the last step
    // puts the halves back in sequence.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(sums[0], sums[1]),
                                              _mm256_packs_epi32(sums[2], sums[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_permute4x64_epi64(bytes, 0xD8));
  }
  VerticalRowFrom(i, rows, w, taps, values, out);
}

// Four pixels at a time by a byte shuffle, as long as the 16 bytes read
// lie within the row; returns the pixels done.
__attribute__((target("ssse3"))) int ExpandBgrShuffled(const uint8_t* in, int count,
                                                       uint8_t* out) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int x = 0;
  for (; x + 6 <= count; x += 4) {
    const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                     _mm_or_si128(_mm_shuffle_epi8(bgr, spread), alpha));
  }
  return x;
}

#endif

void HorizontalRow(const int16_t* pairs, int spanBegin, const AxisWeights& wx,
                   const PairedWeights& paired, int16_t* out) {
#ifdef QV_WIDE_VECTORS
  if (HasWideVectors()) {
    HorizontalRowWide(pairs, spanBegin, wx, paired, out);
    return;
  }
#endif
  HorizontalRowFrom(0, pairs, spanBegin, wx, paired, out);
}

void VerticalRow(const int16_t* const* rows, const int16_t* w, int taps, int values,
                 uint8_t* out) {
#ifdef QV_WIDE_VECTORS
  if (HasWideVectors()) {
    VerticalRowWide(rows, w, taps, values, out);
    return;
  }
#endif
  VerticalRowFrom(0, rows, w, taps, values, out);
}

// Ringing must not leave a colour above its alpha in premultiplied pixels.
void ClampToAlpha(uint8_t* row, int pixels) {
  for (int x = 0; x < pixels; ++x, row += 4) {
    row[0] = std::min(row[0], row[3]);
    row[1] = std::min(row[1], row[3]);
    row[2] = std::min(row[2], row[3]);
  }
}

// Both axes read one source pixel per display pixel: a plain copy, of
// whole runs where the columns read follow each other.
void CopyPixels(const PixelSource& source, const AxisWeights& wx, const AxisWeights& wy,
                uint8_t* dest, int64_t destStride) {
  const int width = static_cast<int>(wx.first.size());
  const int spanBegin = wx.first.front();
  const int spanCount = wx.first.back() + 1 - spanBegin;
  const bool run = spanCount == width &&
                   std::adjacent_find(wx.first.begin(), wx.first.end(), [](int a, int b) {
                     return b != a + 1;
                   }) == wx.first.end();
  ParallelRows(static_cast<int>(wy.first.size()), 64, [&](int begin, int end) {
    std::vector<uint8_t> span(static_cast<size_t>(spanCount) * 4);
    std::vector<uint8_t> scratch(
        source.halves ? size_t(HalvingScratchBytes(*source.halves, spanCount)) : 0);
    for (int y = begin; y < end; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(dest + destStride * y);
      const auto* in = reinterpret_cast<const uint32_t*>(
          LoadRow(source, wy.first[size_t(y)], spanBegin, spanCount, span.data(), scratch.data(),
                  false));
      if (run)
        std::memcpy(out, in, size_t(width) * 4);
      else
        for (int x = 0; x < width; ++x) out[x] = in[wx.first[size_t(x)] - spanBegin];
      if (source.opaque && source.bytesPerPixel == 4 && !source.halves)
        for (int x = 0; x < width; ++x) out[x] |= 0xFF000000u;
    }
  });
}

}  // namespace

void ExpandBgr(const uint8_t* in, int count, uint8_t* out) {
  int x = 0;
#ifdef QV_WIDE_VECTORS
  if (HasByteShuffle()) x = ExpandBgrShuffled(in, count, out);
#endif
  // Four bytes are read at a time; the last pixel is read byte by byte, as
  // its fourth byte may lie past the end of the rows.
  for (; x + 1 < count; ++x) {
    uint32_t pixel;
    std::memcpy(&pixel, in + x * 3, 4);
    pixel |= 0xFF000000u;
    std::memcpy(out + x * 4, &pixel, 4);
  }
  if (x < count) {
    out[x * 4 + 0] = in[x * 3 + 0];
    out[x * 4 + 1] = in[x * 3 + 1];
    out[x * 4 + 2] = in[x * 3 + 2];
    out[x * 4 + 3] = 255;
  }
}

void PrepareKernels() { Lanczos3(); }

ResampleKernel KernelForFilter(TResampleFilter filter) {
  switch (filter) {
    case TResampleFilter::rfNone:
    case TResampleFilter::rfNearest:
    case TResampleFilter::rfWICNearestNeighbor:
      return ResampleKernel::Nearest;
    case TResampleFilter::rfLanczos3:
      return ResampleKernel::Lanczos3;
    default:
      return ResampleKernel::Linear;
  }
}

AxisWeights ComputeAxisWeights(ResampleKernel kernel, int sourceLength, double scale,
                               int outBegin, int outCount) {
  AxisWeights axis;
  axis.first.resize(size_t(outCount));
  if (kernel == ResampleKernel::Nearest || scale == 1.0) {
    axis.taps = 1;
    axis.weights.assign(size_t(outCount), int16_t(kWeightOne));
    for (int i = 0; i < outCount; ++i)
      axis.first[size_t(i)] = ClampIndex((outBegin + i + 0.5) / scale, sourceLength);
    return axis;
  }
  const double filterScale = std::max(1.0, 1.0 / scale);
  const double support = KernelRadius(kernel) * filterScale;
  const int taps = std::min(sourceLength, static_cast<int>(std::ceil(2.0 * support)));
  axis.taps = taps;
  axis.weights.assign(size_t(outCount) * size_t(taps), 0);
  std::vector<double> values(static_cast<size_t>(taps));
  for (int i = 0; i < outCount; ++i) {
    // A display pixel reaching past the picture's edge takes its centre at
    // the edge pixel: a window holding only the tail of the kernel would
    // blow its weights up.
    const double centre =
        std::clamp((outBegin + i + 0.5) / scale - 0.5, 0.0, double(sourceLength - 1));
    const int lo = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
    const int hi = std::min(sourceLength - 1, static_cast<int>(std::ceil(centre + support)) - 1);
    int16_t* w = axis.weights.data() + size_t(i) * size_t(taps);
    const int first = std::min(lo, sourceLength - taps);
    // The kernel's values at the taps, each worked out once.
    double sum = 0.0;
    for (int s = lo; s <= hi; ++s) {
      values[size_t(s - first)] = KernelValue(kernel, (s - centre) / filterScale);
      sum += values[size_t(s - first)];
    }
    axis.first[size_t(i)] = first;
    int total = 0;
    int largest = lo - first;
    for (int s = lo; s <= hi; ++s) {
      const double v = values[size_t(s - first)] / sum;
      w[s - first] = int16_t(std::lround(v * kWeightOne));
      total += w[s - first];
      if (w[s - first] > w[largest]) largest = s - first;
    }
    w[largest] = int16_t(w[largest] + (kWeightOne - total));
  }
  return axis;
}

void Resample(const PixelSource& source, double scaleX, double scaleY, ResampleKernel kernel,
              const QRect& rect, uint8_t* dest, int64_t destStride) {
  if (rect.isEmpty() || source.IsEmpty()) return;
  const AxisWeights wx =
      ComputeAxisWeights(kernel, source.width, scaleX, rect.left(), rect.width());
  const AxisWeights wy =
      ComputeAxisWeights(kernel, source.height, scaleY, rect.top(), rect.height());
  if (wx.taps == 1 && wy.taps == 1) {
    CopyPixels(source, wx, wy, dest, destStride);
    return;
  }
  const int width = rect.width();
  const int values = width * 4;
  const int spanBegin = wx.first.front();
  const int spanCount = wx.first.back() + wx.taps - spanBegin;
  const int ringRows = wy.taps;
  const PairedWeights paired = PairWeights(wx);
  ParallelRows(rect.height(), 16, [&](int begin, int end) {
    // One spare pixel for the pair of the last entry, and room for the
    // four-pixel loads of PairRow.
    std::vector<uint8_t> span(static_cast<size_t>(spanCount + 8) * 4);
    std::vector<int16_t> pairs(static_cast<size_t>(spanCount + 4) * kPairValues);
    std::vector<int16_t> ring(size_t(ringRows) * size_t(values));
    std::vector<const int16_t*> rows(static_cast<size_t>(ringRows));
    std::vector<uint8_t> scratch(
        source.halves ? size_t(HalvingScratchBytes(*source.halves, spanCount)) : 0);
    int next = wy.first[size_t(begin)];
    for (int y = begin; y < end; ++y) {
      const int top = wy.first[size_t(y)];
      // Windows only move down, so the ring holds every row still needed.
      for (next = std::max(next, top); next < top + ringRows; ++next) {
        PairRow(LoadRow(source, next, spanBegin, spanCount, span.data(), scratch.data(), true),
                spanCount, source.opaque, pairs.data());
        HorizontalRow(pairs.data(), spanBegin, wx, paired,
                      ring.data() + size_t(next % ringRows) * values);
      }
      for (int t = 0; t < ringRows; ++t)
        rows[size_t(t)] = ring.data() + size_t((top + t) % ringRows) * values;
      uint8_t* out = dest + destStride * (y);
      VerticalRow(rows.data(), wy.weights.data() + size_t(y) * size_t(ringRows), ringRows,
                  values, out);
      if (!source.opaque) ClampToAlpha(out, width);
    }
  });
}

}  // namespace iv
