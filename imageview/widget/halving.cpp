#include "halving.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace iv {
namespace {

uint8_t Average(int a, int b, int c, int d) { return uint8_t((a + b + c + d + 2) >> 2); }

// Halves inWidth 32-bit pixels of rows r0 and r1 into outWidth pixels; an
// odd last column is averaged with itself.
void HalveRow(const uint8_t* r0, const uint8_t* r1, int inWidth, bool opaque, uint8_t* out,
              int outWidth) {
  const int pairs = inWidth / 2;
  int x = 0;
#ifdef __SSE2__
  // Two output pixels from four input pixels of each row at a time.
  const __m128i zero = _mm_setzero_si128();
  const __m128i two = _mm_set1_epi16(2);
  for (; x + 2 <= pairs; x += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x * 8));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x * 8));
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    // Add each pixel's neighbour: pixel 0 + 1 in lo, 2 + 3 in hi.
    const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
    const __m128i avg = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * 4), _mm_packus_epi16(avg, avg));
  }
#endif
  for (; x < pairs; ++x) {
    const uint8_t* a = r0 + x * 8;
    const uint8_t* b = r1 + x * 8;
    uint8_t* o = out + x * 4;
    for (int c = 0; c < 4; ++c) o[c] = Average(a[c], a[c + 4], b[c], b[c + 4]);
  }
  if (outWidth > pairs) {  // odd width
    const uint8_t* a = r0 + pairs * 8;
    const uint8_t* b = r1 + pairs * 8;
    uint8_t* o = out + pairs * 4;
    for (int c = 0; c < 4; ++c) o[c] = Average(a[c], a[c], b[c], b[c]);
  }
  if (opaque) {
    for (int i = 0; i < outWidth; ++i) out[i * 4 + 3] = 255;
  }
}

}  // namespace

int64_t HalvingScratchBytes(const PixelSource& in, int count) {
  return in.bytesPerPixel == 3 ? int64_t(count) * 16 : 0;
}

void HalveRowPart(const PixelSource& in, int y, int begin, int count, uint8_t* out,
                  uint8_t* scratch) {
  const int inBegin = 2 * begin;
  const int inCount = std::min(2 * count, in.width - inBegin);
  const uint8_t* r0 = in.Row(2 * y) + int64_t(inBegin) * in.bytesPerPixel;
  const uint8_t* r1 =
      in.Row(std::min(2 * y + 1, in.height - 1)) + int64_t(inBegin) * in.bytesPerPixel;
  if (in.bytesPerPixel == 3) {
    // Rows of 24-bit pixels are widened first, so that every row is halved
    // by the same vector loop.
    ExpandBgr(r0, inCount, scratch);
    ExpandBgr(r1, inCount, scratch + int64_t(count) * 8);
    r0 = scratch;
    r1 = scratch + int64_t(count) * 8;
  }
  HalveRow(r0, r1, inCount, in.opaque, out, count);
}

PixelSource HalfSizeOf(const PixelSource& in) {
  PixelSource half;
  half.width = (in.width + 1) / 2;
  half.height = (in.height + 1) / 2;
  half.stride = int64_t(half.width) * 4;
  half.opaque = in.opaque;
  return half;
}

}  // namespace iv
