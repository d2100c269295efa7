/*
 * Keeps the picture as level 0 and its halved copies as levels 1 and up, each a PixelSource in
 * fLevels, with the rows of levels 1 and up owned by fStorage. A new level is built in fNext a
 * batch of rows at a time by BuildNextRows, which Level calls with no row limit and BuildAhead
 * with a row count taken from a pixel budget; it joins fLevels only when its last row is done, so
 * fLevels holds only complete levels. LevelOrHalving avoids building a slow level by returning one
 * that halves the level above as it is read.
 */
#include "picturelevels.h"

#include "halving.h"
#include "parallelrows.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace iv {
namespace {

// Halves rows [first, last) of `out` from `in`, the rows shared out among
// threads; 24-bit rows of `out` are halved as 32-bit pixels and packed.
void Halve(const PixelSource& in, const PixelSource& out, uint8_t* outBits, int first, int last) {
  // Parts of at least 16 rows; each part has its own scratch, so threads share only the input and
  // write separate output rows.
  ParallelRows(last - first, 16, [&](int begin, int end) {
    const int64_t halvingBytes = HalvingScratchBytes(in, out.width);
    const bool packed = out.bytesPerPixel == 3;
    // Room for halving, plus for 24-bit output one 32-bit row to halve into before packing.
    std::vector<uint8_t> scratch(size_t(halvingBytes + (packed ? int64_t(out.width) * 4 : 0)));
    uint8_t* const wide = scratch.data() + halvingBytes;
    for (int y = first + begin; y < first + end; ++y) {
      uint8_t* const row = outBits + out.stride * y;
      HalveRowPart(in, y, 0, out.width, packed ? wide : row, scratch.data());
      if (packed) PackBgr(wide, out.width, row);
    }
  });
}

}  // namespace

void PictureLevels::SetPicture(const QImage& picture, bool useAlpha) {
  Clear();
  // A null or empty picture leaves no levels: Width and Height 0, Opaque true.
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
  const bool alpha = useAlpha && picture.hasAlphaChannel();
  PixelSource base;
  base.opaque = !alpha;
  const QImage::Format format = picture.format();
  // Formats read as they are; ARGB32 with its alpha in use needs premultiplying, so it falls to
  // the conversion.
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
  fOnDemand = 0;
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
  // Scale 0.2 becomes 0.4 then 0.8, giving level 2 shown at 0.8; scale 0.5 gives level 1, copied
  // pixel for pixel.
  while (scale <= 0.5 && width > 1 && height > 1) {
    scale *= 2.0;
    width = (width + 1) / 2;
    height = (height + 1) / 2;
    ++k;
  }
  return k;
}

int PictureLevels::BuiltLevelUpTo(int k) const {
  // With no picture this gives -1.
  return std::min(k, static_cast<int>(fLevels.size()) - 1);
}

bool PictureLevels::QuickToReach(int k) const {
  // Halving a picture of this many pixels takes about a millisecond.
  constexpr int64_t kQuickPixels = int64_t(1) << 21;
  // Past the built levels the answer rests on the last built one only: 1920 x 1080 (2 073 600
  // pixels) is within 2^21 = 2 097 152.
  if (k < static_cast<int>(fLevels.size())) return true;
  const PixelSource& last = fLevels.back();
  return int64_t(last.width) * last.height <= kQuickPixels;
}

void PictureLevels::ReadOnDemand(int k) { fOnDemand = std::max(fOnDemand, k); }

bool PictureLevels::Readable(int k) const {
  // k equal to the number of built levels is the level one halving past the last built one.
  return k <= fOnDemand || k <= static_cast<int>(fLevels.size()) || QuickToReach(k);
}

void PictureLevels::StartNextLevel() {
  Pending& next = fNext.emplace();
  next.level = HalfSizeOf(fLevels.back());
  // The copies of a 24-bit picture keep its three bytes a pixel: a quarter
  // less memory than 32-bit copies, for the same pixels.
  if (fLevels.front().bytesPerPixel == 3) {
    next.level.bytesPerPixel = 3;
    // Rows rounded up to four bytes: 5 pixels take 15 bytes, stored in 16.
    next.level.stride = (int64_t(next.level.width) * 3 + 3) / 4 * 4;
  }
  // Left uninitialised; Halve writes every row before the level joins the others.
  next.bits = std::make_unique_for_overwrite<uint8_t[]>(size_t(next.level.stride) *
                                                        size_t(next.level.height));
  next.level.bits = next.bits.get();
}

void PictureLevels::BuildNextRows(int rows) {
  if (!fNext) StartNextLevel();
  Pending& next = *fNext;
  // Written as a difference, so rows = INT_MAX from Level cannot overflow rowsDone + rows.
  const int last = next.rowsDone + std::min(rows, next.level.height - next.rowsDone);
  Halve(fLevels.back(), next.level, next.bits.get(), next.rowsDone, last);
  next.rowsDone = last;
  if (next.rowsDone < next.level.height) return;
  // Moving the owner keeps the heap block in place, so level.bits stays valid.
  fStorage.push_back(std::move(next.bits));
  fLevels.push_back(next.level);
  fNext.reset();
}

const PixelSource& PictureLevels::Level(int k) {
  while (int(fLevels.size()) <= k) BuildNextRows(std::numeric_limits<int>::max());
  return fLevels[size_t(k)];
}

PixelSource PictureLevels::LevelOrHalving(int k, PixelSource& halved) {
  if (k == 0 || QuickToReach(k)) return Level(k);
  // Copied into the caller's `halved`, which the returned level points at and the caller keeps
  // alive.
  halved = Level(k - 1);
  PixelSource level = HalfSizeOf(halved);
  level.halves = &halved;
  return level;
}

bool PictureLevels::BuildAhead(int64_t pixels) {
  if (fLevels.empty()) return false;
  const PixelSource& last = fLevels.back();
  if (last.width <= 1 || last.height <= 1) return false;
  const int width = (last.width + 1) / 2;
  // Rows from the budget over the next level's width: 1 000 000 pixels of a level 2000 wide is 500
  // rows; at least one row.
  BuildNextRows(int(std::clamp<int64_t>(pixels / width, 1, std::numeric_limits<int>::max())));
  // False once the newest complete level is one pixel wide or high; a level still partly built
  // leaves this true.
  return fLevels.back().width > 1 && fLevels.back().height > 1;
}

}  // namespace iv
