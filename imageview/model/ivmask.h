#pragma once
// TIVMask: which picture pixels are selected. Rows are CalcRowLength(width,
// depth, 32) bytes long and stored bottom line first: picture line y lies at
// row index fHeight - 1 - y. A 1-bit row holds pixel x in bit 7 - (x mod 8)
// of byte x div 8; an 8-bit row holds a selection intensity per byte.

#include "ivtypes.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace iv {

class TIVMask {
 public:
  TIVMask() = default;
  TIVMask(const TIVMask&) = delete;
  TIVMask& operator=(const TIVMask&) = delete;

  // Gives the mask its size and depth and empties it; rows are allocated
  // (zero-filled) only when first needed.
  void AllocateBits(int32_t width, int32_t height, int32_t bitsperpixel);

  // The row block, allocated zero-filled on first access; null when the
  // mask has no bytes. Throws std::bad_alloc when memory cannot be had.
  uint8_t* Bits();
  bool HasBits() const { return fBits != nullptr; }
  // Row of picture line y (0 = top line).
  uint8_t* Row(int32_t y);
  int64_t BitsSize() const { return fRowlen * static_cast<int64_t>(fHeight); }

  bool IsEmpty() const { return fX1 == kNoSelection; }
  bool IsPixelSelected(int32_t x, int32_t y) const;
  uint8_t GetPixel(int32_t x, int32_t y) const;  // 0 or 1 (1-bit), 0..255 (8-bit)
  void SetPixel(int32_t x, int32_t y, uint8_t value);

  // Selects (fully) the rectangle of columns x1..x2-1 and lines y1..y2-1,
  // clipped to the mask, and grows the bounding box over it.
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Every pixel unselected, bounding box empty, fFull false.
  void Clear();

  // New size; the top-left part of the selection stays (see the view state
  // selection reader for the exact rule).
  void Resize(int32_t newWidth, int32_t newHeight);
  // fFull from the pixels.
  void SyncFull();
  // Bounding box from the pixels (the empty box when nothing is selected).
  void SyncRect();
  // Moves the selected pixels by ox columns and oy lines; with cutSel the
  // part leaving the mask is cut off. The bounding box follows.
  void TranslateBitmap(int32_t ox, int32_t oy, bool cutSel);

  void EmptyBoundingBox();
  // Exchanges everything, rows included, with `other`.
  void Swap(TIVMask& other) noexcept;

  int32_t fWidth = 0;
  int32_t fHeight = 0;
  int32_t fBitsperpixel = 1;
  int64_t fRowlen = 0;
  int32_t fX1 = kNoSelection, fY1 = kNoSelection, fX2 = 0, fY2 = 0;
  bool fFull = false;

 private:
  // Pixels a row can hold: fWidth, unless the row length of a huge width
  // wrapped around and the rows are shorter.
  int32_t RowPixels() const {
    return static_cast<int32_t>(std::clamp<int64_t>(fRowlen * 8 / std::max(fBitsperpixel, 1), 0, fWidth));
  }
  // Zeroes the bits or bytes of a row that lie past the last pixel.
  void ClearPadding(uint8_t* row) const;

  std::unique_ptr<uint8_t[]> fBits;
};

}  // namespace iv
