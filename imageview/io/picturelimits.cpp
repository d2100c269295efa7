/*
 * Works out how many bytes a picture takes and the cap it must fit. MaxPictureBytes is the smaller
 * of two values: the machine's cap, fixed on the first call, and the lowest value LowerPictureCap
 * has stored. The WithinPictureCap overloads compare a size with that cap, and a size of -1 never
 * fits.
 */
#include "picturelimits.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace iv {
namespace {

constexpr int64_t kMaxPictureBytes = int64_t{2} << 30;
// Larger sides than this are refused before any size arithmetic.
constexpr int64_t kMaxSide = int64_t{1} << 30;

std::atomic<int64_t> gLoweredCap{INT64_MAX};

// Bits are rounded up to whole 32-bit words. For example, width 3 at 24 bits is (72 + 31) / 32 = 3
// words, or 12 bytes.
int64_t RowBytes(int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

int64_t MachineCap() {
  static const int64_t cap = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // When sysconf cannot report the memory size, the cap is just the 2 GiB limit.
    if (pages <= 0 || pageSize <= 0) return kMaxPictureBytes;
    const int64_t physical = static_cast<int64_t>(pages) * pageSize;
    return std::min(kMaxPictureBytes, physical / 2);
  }();
  return cap;
}

}  // namespace

int64_t MaxPictureBytes() { return std::min(MachineCap(), gLoweredCap.load()); }

void LowerPictureCap(int64_t bytes) {
  int64_t current = gLoweredCap.load();
  // A failed exchange reloads current, so the loop ends once bytes is no longer below the stored
  // value. Even under concurrent calls, the cap can only go down.
  while (bytes < current && !gLoweredCap.compare_exchange_weak(current, bytes)) {
  }
}

int64_t PictureBytes(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return -1;
  int64_t rowBytes = RowBytes(width, bitsPerPixel);
  if (withAlpha) rowBytes += RowBytes(width, 8);
  if (rowBytes > INT64_MAX / height) return -1;
  return rowBytes * height;
}

int64_t ShownPictureBytes(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha) {
  const int64_t picture = PictureBytes(width, height, bitsPerPixel, withAlpha);
  if (picture < 0) return -1;
  const int64_t pixels = width * height;  // within kMaxSide on both sides
  // The extra copies come to at most 4 + 4/3 bytes a pixel, which is below 6, so this check keeps
  // the sum from overflowing. For example, 300x300 at 24 bits without alpha gives 270000 + 0 +
  // 90000 = 360000.
  if (pixels > (INT64_MAX - picture) / 6) return -1;
  const bool asStored = !withAlpha && (bitsPerPixel == 24 || bitsPerPixel == 32);
  const int64_t copy = asStored ? 0 : 4 * pixels;
  const int64_t reduced = (!withAlpha && bitsPerPixel == 24 ? 3 : 4) * pixels / 3;
  return picture + copy + reduced;
}

bool WithinPictureCap(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha) {
  const int64_t bytes = PictureBytes(width, height, bitsPerPixel, withAlpha);
  return bytes >= 0 && bytes <= MaxPictureBytes();
}

bool WithinPictureCap(int64_t bytes) { return bytes >= 0 && bytes <= MaxPictureBytes(); }

}  // namespace iv
