#include "halving.h"

#include "vectorunits.h"

#include <algorithm>
#include <cstring>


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

#ifdef QV_WIDE_VECTORS

// Rows of 24-bit pixels halved without widening them first, on 256-bit
// vectors: four output pixels from eight pixels of each row at a time, as
// long as the loads stay within the inWidth pixels of the rows. The sums
// are those of HalveRow on the widened pixels (whose alpha is 255). Returns
// the output pixels done.
// Eight 24-bit pixels as 32-bit pixels (alpha 0), four in each half.
__attribute__((target("avx2"))) __m256i LoadBgrWide(const uint8_t* in) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
  return _mm256_shuffle_epi8(bytes, spread);
}

__attribute__((target("avx2"))) int HalveBgrRowWide(const uint8_t* r0, const uint8_t* r1,
                                                     int inWidth, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i two = _mm256_set1_epi16(2);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int x = 0;
  // Output pixels x .. x + 3 read bytes 6x .. 6x + 27 of each row.
  for (; 6 * x + 28 <= 3 * inWidth && 2 * x + 8 <= inWidth; x += 4) {
    const __m256i a = LoadBgrWide(r0 + 6 * x);
    const __m256i b = LoadBgrWide(r1 + 6 * x);
    const __m256i lo =
        _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero));
    const __m256i hi =
        _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero));
    // In each half: pixel 0 + 1 and pixel 2 + 3 of its four.
    const __m256i sums =
        _mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi));
    const __m256i avg = _mm256_srli_epi16(_mm256_add_epi16(sums, two), 2);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(avg, avg), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                     _mm_or_si128(_mm256_castsi256_si128(bytes), alpha));
  }
  return x;
}
#endif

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
    int done = 0;
#ifdef QV_WIDE_VECTORS
    if (HasWideVectors()) done = HalveBgrRowWide(r0, r1, inCount, out);
#endif
    // The rest of the rows are widened first, so that they are halved by
    // the loop of 32-bit rows.
    ExpandBgr(r0 + done * 6, inCount - 2 * done, scratch);
    ExpandBgr(r1 + done * 6, inCount - 2 * done, scratch + int64_t(count) * 8);
    HalveRow(scratch, scratch + int64_t(count) * 8, inCount - 2 * done, in.opaque, out + done * 4,
             count - done);
    return;
  }
  HalveRow(r0, r1, inCount, in.opaque, out, count);
}

void PackBgr(const uint8_t* in, int count, uint8_t* out) {
  for (int x = 0; x < count; ++x) std::memcpy(out + x * 3, in + x * 4, 3);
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
