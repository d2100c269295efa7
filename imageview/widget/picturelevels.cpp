#include "picturelevels.h"

#include "parallelrows.h"

#include <algorithm>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace iv {
namespace {

uint8_t Average(int a, int b, int c, int d) { return uint8_t((a + b + c + d + 2) >> 2); }

// One row of the halved picture from rows r0 and r1 of 32-bit pixels; an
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
    for (int c = 0; c < 3; ++c) o[c] = Average(a[c], a[c + 4], b[c], b[c + 4]);
    o[3] = Average(a[3], a[7], b[3], b[7]);
  }
  if (outWidth > pairs) {  // odd width
    const uint8_t* a = r0 + pairs * 8;
    const uint8_t* b = r1 + pairs * 8;
    uint8_t* o = out + pairs * 4;
    for (int c = 0; c < 3; ++c) o[c] = Average(a[c], a[c], b[c], b[c]);
    o[3] = Average(a[3], a[3], b[3], b[3]);
  }
  if (opaque) {
    for (int i = 0; i < outWidth; ++i) out[i * 4 + 3] = 255;
  }
}

// Averages 2 x 2 pixels of `in` into each pixel of rows [first, last) of
// `out` (32-bit pixels). Rows of 24-bit pixels are widened first, so that
// every row is halved by the same vector loop.
void Halve(const PixelSource& in, const PixelSource& out, uint8_t* outBits, int first, int last) {
  ParallelRows(last - first, 16, [&](int begin, int end) {
    std::vector<uint8_t> wide(in.bytesPerPixel == 3 ? size_t(in.width) * 8 : 0);
    for (int y = first + begin; y < first + end; ++y) {
      const uint8_t* r0 = in.Row(2 * y);
      const uint8_t* r1 = in.Row(std::min(2 * y + 1, in.height - 1));
      if (in.bytesPerPixel == 3) {
        ExpandBgr(r0, in.width, wide.data());
        ExpandBgr(r1, in.width, wide.data() + size_t(in.width) * 4);
        r0 = wide.data();
        r1 = wide.data() + size_t(in.width) * 4;
      }
      HalveRow(r0, r1, in.width, in.opaque, outBits + out.stride * y, out.width);
    }
  });
}

}  // namespace

void PictureLevels::SetPicture(const QImage& picture, bool useAlpha) {
  Clear();
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
  const bool alpha = useAlpha && picture.hasAlphaChannel();
  PixelSource base;
  base.opaque = !alpha;
  const QImage::Format format = picture.format();
  if (format == QImage::Format_BGR888) {
    fPicture = picture;
    base.bytesPerPixel = 3;
  } else if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ||
             (format == QImage::Format_ARGB32 && !alpha)) {
    fPicture = picture;
  } else {
    fPicture = picture.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                             : QImage::Format_RGB32);
  }
  base.bits = fPicture.constBits();
  base.stride = fPicture.bytesPerLine();
  base.width = fPicture.width();
  base.height = fPicture.height();
  fLevels.push_back(base);
}

void PictureLevels::Clear() {
  fNext.reset();
  fLevels.clear();
  fStorage.clear();
  fPicture = QImage();
}

int PictureLevels::Width() const { return fLevels.empty() ? 0 : fLevels.front().width; }
int PictureLevels::Height() const { return fLevels.empty() ? 0 : fLevels.front().height; }
bool PictureLevels::Opaque() const { return fLevels.empty() || fLevels.front().opaque; }

int PictureLevels::LevelFor(double scale) const {
  int k = 0;
  int width = Width();
  int height = Height();
  while (scale < 0.5 && width > 1 && height > 1) {
    scale *= 2.0;
    width = (width + 1) / 2;
    height = (height + 1) / 2;
    ++k;
  }
  return k;
}

int PictureLevels::BuiltLevelUpTo(int k) const {
  return std::min(k, static_cast<int>(fLevels.size()) - 1);
}

bool PictureLevels::QuickToReach(int k) const {
  // Halving a picture of this many pixels takes about a millisecond.
  constexpr int64_t kQuickPixels = int64_t(1) << 21;
  if (k < static_cast<int>(fLevels.size())) return true;
  const PixelSource& last = fLevels.back();
  return int64_t(last.width) * last.height <= kQuickPixels;
}

void PictureLevels::StartNextLevel() {
  const PixelSource& in = fLevels.back();
  Pending& next = fNext.emplace();
  next.level.width = (in.width + 1) / 2;
  next.level.height = (in.height + 1) / 2;
  next.level.stride = int64_t(next.level.width) * 4;
  next.level.opaque = in.opaque;
  next.bits = std::make_unique_for_overwrite<uint8_t[]>(size_t(next.level.stride) *
                                                        size_t(next.level.height));
  next.level.bits = next.bits.get();
}

void PictureLevels::BuildNextRows(int rows) {
  if (!fNext) StartNextLevel();
  Pending& next = *fNext;
  const int last = next.rowsDone + std::min(rows, next.level.height - next.rowsDone);
  Halve(fLevels.back(), next.level, next.bits.get(), next.rowsDone, last);
  next.rowsDone = last;
  if (next.rowsDone < next.level.height) return;
  fStorage.push_back(std::move(next.bits));
  fLevels.push_back(next.level);
  fNext.reset();
}

const PixelSource& PictureLevels::Level(int k) {
  while (int(fLevels.size()) <= k) BuildNextRows(std::numeric_limits<int>::max());
  return fLevels[size_t(k)];
}

bool PictureLevels::BuildAhead(int64_t pixels) {
  if (fLevels.empty()) return false;
  const PixelSource& last = fLevels.back();
  if (last.width <= 1 || last.height <= 1) return false;
  const int width = (last.width + 1) / 2;
  BuildNextRows(int(std::clamp<int64_t>(pixels / width, 1, std::numeric_limits<int>::max())));
  return fLevels.back().width > 1 && fLevels.back().height > 1;
}

}  // namespace iv
