/*
 * Keeps a selection mask of 1 or 8 bits per pixel, stored bottom line first, together with a
 * cached inclusive bounding box (fX1..fX2, fY1..fY2) and a full-selection flag. Row storage is
 * allocated zero-filled on the first Bits or Row call, so AllocateBits and Resize only set sizes
 * and drop old rows. FillRect grows the box as it fills, while SyncRect and SyncFull recompute box
 * and flag from the pixels. SetPixel touches neither, so box and flag stay as they were until the
 * Sync methods run. TranslateBitmap runs SyncRect to find what to move and runs both Sync methods
 * afterwards.
 */
#include "ivmask.h"

#include "ivbitmap.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>

namespace iv {
namespace {

// Sets or clears the bits of pixels x1..x2-1 in a 1-bit row.
void SetBitRange(uint8_t* row, int32_t x1, int32_t x2, bool value) {
  // Bits are set one at a time until x reaches a byte boundary, then whole bytes are filled by
  // memset, then the leftover bits are set one at a time. Example: x1 = 3, x2 = 21 sets pixels
  // 3..7 singly, fills byte 1 (pixels 8..15) with memset, then sets 16..20 singly.
  for (int32_t x = x1; x < x2;) {
    const int32_t byte = x >> 3;
    if ((x & 7) == 0 && x + 8 <= x2) {
      const int32_t whole = (x2 - x) >> 3;
      std::memset(row + byte, value ? 0xFF : 0x00, static_cast<size_t>(whole));
      x += whole << 3;
      continue;
    }
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    row[byte] = value ? static_cast<uint8_t>(row[byte] | bit) : static_cast<uint8_t>(row[byte] & ~bit);
    ++x;
  }
}

// Index of the first non-zero byte of [p, p + n), or n. Whole 64-bit words
// are tested at a time, four together (which compilers turn into vector
// code), since a mask's rows are mostly zero.
int64_t FirstNonZero(const uint8_t* p, int64_t n) {
  int64_t i = 0;
  // This loop only finds the 32-byte block that holds the first non-zero byte. It breaks without
  // advancing i, so the 8-byte loop below pinpoints the byte inside that block.
  for (; i + 32 <= n; i += 32) {
    uint64_t w[4];
    std::memcpy(w, p + i, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    // Example: if the word's bytes are 00 00 05 followed by anything, countr_zero is 16, so the
    // offset is 2.
    if (w != 0) return i + std::countr_zero(w) / 8;  // little-endian: first byte lowest
  }
  // Up to 7 bytes remain here, or all n when n is below 8.
  for (; i < n; ++i)
    if (p[i] != 0) return i;
  return n;
}

// Index of the last non-zero byte of [p, p + n), or -1.
int64_t LastNonZero(const uint8_t* p, int64_t n) {
  // i counts the bytes still unscanned from the front. The last byte in memory is the word's high
  // byte, so countl_zero / 8 counts the trailing zero bytes. Example: i = 16 with only byte 13 set
  // gives 16 - 1 - 2 = 13.
  int64_t i = n;
  for (; i >= 32; i -= 32) {
    uint64_t w[4];
    std::memcpy(w, p + i - 32, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
  }
  for (; i >= 8; i -= 8) {
    uint64_t w;
    std::memcpy(&w, p + i - 8, sizeof w);
    if (w != 0) return i - 1 - std::countl_zero(w) / 8;
  }
  for (; i > 0; --i)
    if (p[i - 1] != 0) return i - 1;
  return -1;
}

// Both word scans rely on memory order matching bit order this way, so other byte orders fail to
// build.
static_assert(std::endian::native == std::endian::little, "the word scans read bytes in order");

}  // namespace

void TIVMask::AllocateBits(int32_t width, int32_t height, int32_t bitsperpixel) {
  // Old rows are dropped rather than resized; Bits allocates a fresh zeroed block of the new size
  // when it is next needed.
  fBits.reset();
  fWidth = std::max(width, 0);
  fHeight = std::max(height, 0);
  // Only the two depths the mask knows; anything else is taken as 1 bit.
  fBitsperpixel = bitsperpixel == 8 ? 8 : 1;
  fRowlen = CalcRowLength(fWidth, fBitsperpixel, 32);
  EmptyBoundingBox();
  fFull = false;
}

uint8_t* TIVMask::Bits() {
  // make_unique of an array value-initialises it, so a new block is all zero, meaning nothing is
  // selected.
  if (!fBits && BitsSize() > 0) fBits = std::make_unique<uint8_t[]>(static_cast<size_t>(BitsSize()));
  return fBits.get();
}

uint8_t* TIVMask::Row(int32_t y) {
  if (y < 0 || y >= fHeight) return nullptr;
  uint8_t* bits = Bits();
  // Returns null for lines outside 0..fHeight-1 or when there is no block. Because this goes
  // through Bits, calling Row can allocate.
  return bits ? bits + static_cast<int64_t>(fHeight - 1 - y) * fRowlen : nullptr;
}

bool TIVMask::IsPixelSelected(int32_t x, int32_t y) const { return GetPixel(x, y) != 0; }

uint8_t TIVMask::GetPixel(int32_t x, int32_t y) const {
  // Reads never allocate: a mask whose rows were never created reads as unselected. The test
  // against RowPixels rather than fWidth also covers rows shorter than the width.
  if (!fBits || x < 0 || y < 0 || x >= RowPixels() || y >= fHeight) return 0;
  const uint8_t* row = fBits.get() + static_cast<int64_t>(fHeight - 1 - y) * fRowlen;
  if (fBitsperpixel == 8) return row[x];
  // Example: x = 10 lies in byte 1 at bit 7 - 2 = 5.
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void TIVMask::SetPixel(int32_t x, int32_t y, uint8_t value) {
  // x is checked before Row is called, so an out-of-range pixel is a no-op. The bounding box and
  // fFull are not updated here.
  uint8_t* row = (x >= 0 && x < RowPixels()) ? Row(y) : nullptr;
  if (!row) return;
  if (fBitsperpixel == 8)
    row[x] = value;
  else
    SetBitRange(row, x, x + 1, value != 0);
}

void TIVMask::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Clipping comes first, so a rectangle wholly outside the mask returns before anything is
  // allocated or the box is changed.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, RowPixels());
  y2 = std::min(y2, fHeight);
  if (x1 >= x2 || y1 >= y2) return;
  for (int32_t y = y1; y < y2; ++y) {
    uint8_t* row = Row(y);
    if (fBitsperpixel == 8)
      std::memset(row + x1, 0xFF, static_cast<size_t>(x2 - x1));
    else
      SetBitRange(row, x1, x2, true);
  }
  if (IsEmpty()) {
    fX1 = x1;
    fY1 = y1;
    fX2 = x2 - 1;
    fY2 = y2 - 1;
  } else {
    fX1 = std::min(fX1, x1);
    fY1 = std::min(fY1, y1);
    fX2 = std::max(fX2, x2 - 1);
    fY2 = std::max(fY2, y2 - 1);
  }
  // fFull is set only when this one rectangle covers the whole mask. A union of smaller rectangles
  // that covers it leaves fFull false until SyncFull runs.
  if (x1 == 0 && y1 == 0 && x2 == fWidth && y2 == fHeight) fFull = true;
}

void TIVMask::Clear() {
  // With no block there is nothing to zero, because a block allocated later starts zeroed.
  if (fBits) std::memset(fBits.get(), 0, static_cast<size_t>(BitsSize()));
  EmptyBoundingBox();
  fFull = false;
}

void TIVMask::ClearPadding(uint8_t* row) const {
  if (fBitsperpixel == 8) {
    std::memset(row + RowPixels(), 0, static_cast<size_t>(fRowlen - RowPixels()));
    return;
  }
  const int32_t usedBytes = (RowPixels() + 7) >> 3;
  // 0xFF00 >> k keeps the top k bits in its low byte. Example: with 10 pixels, usedBytes is 2 and
  // k is 2, so the mask 0xC0 keeps pixels 8 and 9.
  if (RowPixels() & 7) row[usedBytes - 1] &= static_cast<uint8_t>(0xFF00 >> (RowPixels() & 7));
  std::memset(row + usedBytes, 0, static_cast<size_t>(fRowlen - usedBytes));
}

void TIVMask::Resize(int32_t newWidth, int32_t newHeight) {
  newWidth = std::max(newWidth, 0);
  newHeight = std::max(newHeight, 0);
  const int32_t oldHeight = fHeight;
  const int64_t oldRowlen = fRowlen;
  // The old rows are moved out first, so the Row calls below allocate a new zeroed block of the
  // new size.
  std::unique_ptr<uint8_t[]> oldBits = std::move(fBits);

  fWidth = newWidth;
  fHeight = newHeight;
  fRowlen = CalcRowLength(newWidth, fBitsperpixel, 32);
  if (oldBits && BitsSize() > 0) {
    // Rows are copied by picture line, line y to line y, each cut to the shorter row length. This
    // keeps the top-left part of the selection.
    const int32_t lines = std::min(oldHeight, newHeight);
    const size_t bytes = static_cast<size_t>(std::min(oldRowlen, fRowlen));
    for (int32_t y = 0; y < lines; ++y) {
      uint8_t* dst = Row(y);
      std::memcpy(dst, oldBits.get() + static_cast<int64_t>(oldHeight - 1 - y) * oldRowlen, bytes);
      // Pixels cut off at the right must not come back when the mask grows.
      ClearPadding(dst);
    }
  }
  // The box edges are pulled into the new bounds but not recomputed from the pixels; SyncRect
  // gives the exact box.
  if (fX1 < fX2) {
    fX1 = std::clamp(fX1, 0, std::max(newWidth - 1, 0));
    fX2 = std::clamp(fX2, 0, std::max(newWidth - 1, 0));
    fY1 = std::clamp(fY1, 0, std::max(newHeight - 1, 0));
    fY2 = std::clamp(fY2, 0, std::max(newHeight - 1, 0));
  }
}

void TIVMask::SyncFull() {
  fFull = false;
  if (!fBits || RowPixels() <= 0 || fHeight <= 0) return;
  const uint8_t* bits = fBits.get();
  // Row order does not matter for this test, so rows are walked in memory order.
  for (int32_t r = 0; r < fHeight; ++r) {
    const uint8_t* row = bits + static_cast<int64_t>(r) * fRowlen;
    if (fBitsperpixel == 8) {
      if (std::any_of(row, row + RowPixels(), [](uint8_t v) { return v != 255; })) return;
      continue;
    }
    const int32_t whole = RowPixels() >> 3;
    if (std::any_of(row, row + whole, [](uint8_t v) { return v != 0xFF; })) return;
    if (RowPixels() & 7) {
      // In a partly used last byte, only the bits of real pixels must be set; padding bits are
      // ignored, using the same top-bits mask as ClearPadding.
      const uint8_t need = static_cast<uint8_t>(0xFF00 >> (RowPixels() & 7));
      if ((row[whole] & need) != need) return;
    }
  }
  fFull = true;
}

void TIVMask::SyncRect() {
  EmptyBoundingBox();
  if (!fBits) return;
  const int32_t pixels = RowPixels();
  // 8-bit rows: a byte a pixel. 1-bit rows: whole bytes first, then the
  // bits of a last, partly used byte (the bits past the last pixel belong
  // to no pixel).
  const int64_t whole = fBitsperpixel == 8 ? pixels : pixels >> 3;
  // For 8-bit rows tailMask is 0 and no tail byte is read.
  const uint8_t tailMask = fBitsperpixel == 8 ? 0 : static_cast<uint8_t>(0xFF00 >> (pixels & 7));
  for (int32_t y = 0; y < fHeight; ++y) {
    const uint8_t* row = fBits.get() + static_cast<int64_t>(fHeight - 1 - y) * fRowlen;
    const uint8_t tail = tailMask ? static_cast<uint8_t>(row[whole] & tailMask) : 0;
    const int64_t firstByte = FirstNonZero(row, whole);
    if (firstByte == whole && tail == 0) continue;
    int32_t first, last;
    if (fBitsperpixel == 8) {
      first = static_cast<int32_t>(firstByte);
      last = static_cast<int32_t>(LastNonZero(row, whole));
    } else {
      // A pixel's column is byte * 8 plus the leading zero bits of its byte, since pixel x is bit
      // 7 - (x mod 8). Example: byte 2 holding 0x20 gives 16 + 2 = 18.
      first = firstByte < whole ? static_cast<int32_t>(firstByte * 8 + std::countl_zero(row[firstByte]))
                                : static_cast<int32_t>(whole * 8 + std::countl_zero(tail));
      // A set tail bit lies to the right of every whole byte, so it fixes the last column.
      // Example: whole = 1 and tail 0x40 gives 8 + 7 - 6 = 9.
      if (tail != 0) {
        last = static_cast<int32_t>(whole * 8 + 7 - std::countr_zero(tail));
      } else {
        const int64_t lastByte = LastNonZero(row, whole);
        last = static_cast<int32_t>(lastByte * 8 + 7 - std::countr_zero(row[lastByte]));
      }
    }
    // Lines are scanned top to bottom, so the first line with a selected pixel sets fY1 and every
    // later one moves fY2.
    if (IsEmpty()) {
      fX1 = first;
      fX2 = last;
      fY1 = y;
    } else {
      fX1 = std::min(fX1, first);
      fX2 = std::max(fX2, last);
    }
    fY2 = y;
  }
}

void TIVMask::TranslateBitmap(int32_t ox, int32_t oy, bool cutSel) {
  // The box must be exact before it bounds the copy, because SetPixel may have left it out of
  // date.
  SyncRect();
  if (IsEmpty() || (ox == 0 && oy == 0)) return;
  if (!cutSel) {
    // Held inside: the selected pixels go no further than the mask's edges.
    ox = std::clamp(ox, -fX1, std::max(RowPixels() - 1 - fX2, -fX1));
    oy = std::clamp(oy, -fY1, std::max(fHeight - 1 - fY2, -fY1));
    if (ox == 0 && oy == 0) return;
  }
  // Pixels are moved into a new zeroed block, so source rows are not overwritten while copying and
  // vacated pixels become unselected.
  auto moved = std::make_unique<uint8_t[]>(static_cast<size_t>(BitsSize()));
  const int64_t ox64 = ox, oy64 = oy;
  for (int32_t y = fY1; y <= fY2; ++y) {
    const int64_t ny = y + oy64;
    if (ny < 0 || ny >= fHeight) continue;
    const uint8_t* src = fBits.get() + static_cast<int64_t>(fHeight - 1 - y) * fRowlen;
    uint8_t* dst = moved.get() + (fHeight - 1 - ny) * fRowlen;
    // x1..x2 is the part of the box whose target column stays inside the row. With cutSel, the
    // columns outside it are dropped.
    const int32_t x1 = static_cast<int32_t>(std::max<int64_t>(fX1, -ox64));
    const int32_t x2 = static_cast<int32_t>(std::min<int64_t>(fX2, RowPixels() - 1 - ox64));
    if (fBitsperpixel == 8) {
      if (x1 <= x2) std::memcpy(dst + x1 + ox, src + x1, static_cast<size_t>(x2 - x1 + 1));
      continue;
    }
    for (int32_t x = x1; x <= x2; ++x)
      if ((src[x >> 3] >> (7 - (x & 7))) & 1) SetBitRange(dst, x + ox, x + ox + 1, true);
  }
  fBits = std::move(moved);
  // Box and flag are recomputed because pixels that were cut off may have shrunk the box.
  SyncRect();
  SyncFull();
}

void TIVMask::EmptyBoundingBox() {
  // fX1 = kNoSelection is what IsEmpty tests; the other edges only hold placeholder values.
  fX1 = kNoSelection;
  fY1 = kNoSelection;
  fX2 = 0;
  fY2 = 0;
}

void TIVMask::Swap(TIVMask& other) noexcept {
  std::swap(fWidth, other.fWidth);
  std::swap(fHeight, other.fHeight);
  std::swap(fBitsperpixel, other.fBitsperpixel);
  std::swap(fRowlen, other.fRowlen);
  std::swap(fX1, other.fX1);
  std::swap(fY1, other.fY1);
  std::swap(fX2, other.fX2);
  std::swap(fY2, other.fY2);
  std::swap(fFull, other.fFull);
  // Swapping the unique_ptr exchanges ownership of the rows without copying them.
  std::swap(fBits, other.fBits);
}

}  // namespace iv
