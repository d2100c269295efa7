#include "picturelimits.h"

#include <unistd.h>

#include <algorithm>

namespace iv {
namespace {

constexpr int64_t kMaxPictureBytes = int64_t{2} << 30;
// Larger sides than this are refused before any size arithmetic.
constexpr int64_t kMaxSide = int64_t{1} << 30;

int64_t RowBytes(int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

}  // namespace

int64_t MaxPictureBytes() {
  static const int64_t cap = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kMaxPictureBytes;
    const int64_t physical = static_cast<int64_t>(pages) * pageSize;
    return std::min(kMaxPictureBytes, physical / 2);
  }();
  return cap;
}

bool WithinPictureCap(int64_t width, int64_t height, int bitsPerPixel, bool withAlpha) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  const int64_t cap = MaxPictureBytes();
  int64_t rowBytes = RowBytes(width, bitsPerPixel);
  if (withAlpha) rowBytes += RowBytes(width, 8);
  return rowBytes <= cap / height;
}

bool WithinPictureCap(int64_t bytes) { return bytes >= 0 && bytes <= MaxPictureBytes(); }

}  // namespace iv
