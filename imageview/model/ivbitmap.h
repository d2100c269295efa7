#pragma once
// TIVBitmap: the picture of one layer. Rows lie top row first in one
// contiguous block, `RowLen()` bytes apart, in the byte order of the pixel
// format (24-bit pixels are b, g, r; 32-bit pixels b, g, r, a), so drawing can
// wrap them in a QImage without converting them.

#include "ivtypes.h"

#include <QImage>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace iv {

struct TRGB {
  uint8_t b = 0, g = 0, r = 0;
  bool operator==(const TRGB&) const = default;
};

// Bytes of one pixel row: Width x BitsPerPixel bits rounded up to a whole
// multiple of Alignment bits. Alignment 32 pads rows to 4 bytes.
int64_t CalcRowLength(int32_t width, int32_t bitsPerPixel, int32_t alignment);

int BitsPerPixel(TIVPixelFormat format);

// True when a platform-held bitmap (LegacyBitmap on) can hold the format.
bool PlatformHoldsFormat(TIVPixelFormat format);

class TIVBitmap {
 public:
  TIVBitmap();
  ~TIVBitmap();
  TIVBitmap(const TIVBitmap&) = delete;
  TIVBitmap& operator=(const TIVBitmap&) = delete;

  // Gives the bitmap this size and format, rows of undefined content, no
  // alpha channel and, for iv8p, a fresh 256-entry palette. Returns false
  // and leaves the bitmap empty (0 x 0) for a size of 0 or less, ivnull, a
  // format a platform-held bitmap refuses, or memory that cannot be had.
  // With the size and format it already has (and no reallocation pending)
  // it changes nothing and returns true.
  bool Allocate(int32_t width, int32_t height, TIVPixelFormat format);
  // Releases rows, palette and alpha channel: an empty 0 x 0 ivnull bitmap.
  void FreeImage();
  // Fills every pixel with the colour (gray formats take its gray level).
  void Fill(QRgb color);

  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  TIVPixelFormat PixelFormat() const { return fPixelFormat; }
  int64_t RowLen() const { return fRowLen; }
  bool IsEmpty() const { return fWidth <= 0 || fHeight <= 0; }
  // Size of the pixel rows in bytes.
  int64_t ImageSize() const { return fRowLen * fHeight; }

  int32_t BitAlignment() const { return fBitAlignment; }
  // An unchanged value does nothing; a bitmap in memory is rebuilt with the
  // new alignment; a platform-held bitmap keeps 32 and reallocates at its
  // next Allocate.
  void SetBitAlignment(int32_t alignment);

  TIVLocation Location() const { return fLocation; }
  // Moves the pixels between platform-held and memory storage. Moving to
  // platform-held storage converts formats it cannot hold (iv16g to iv8g,
  // the others to iv24RGB) and forces 32-bit alignment.
  void SetLocation(TIVLocation location);

  uint8_t* GetScanLine(int32_t row);
  const uint8_t* GetScanLine(int32_t row) const;
  uint8_t* Bits() { return fBits; }
  const uint8_t* Bits() const { return fBits; }

  // Palette: 256 entries whenever the bitmap holds one (always for iv8p).
  int32_t PaletteLen() const { return static_cast<int32_t>(fRGBPalette.size()); }
  const std::vector<TRGB>& Palette() const { return fRGBPalette; }
  void SetPalette(std::vector<TRGB> palette);

  // Alpha channel: an iv8g bitmap of the same size, created filled with 255.
  bool HasAlphaChannel() const { return fAlphaChannel != nullptr; }
  TIVBitmap* AlphaChannel();
  const TIVBitmap* AlphaChannelIfAny() const { return fAlphaChannel.get(); }
  void RemoveAlphaChannel();

  // Takes over the size and pixels of a framework image. 1-bit images stay
  // iv1g, images with alpha become iv32RGB, everything else iv24RGB. False,
  // the bitmap empty, when the memory cannot be had.
  bool CopyFromTBitmap(const QImage& image);
  // Copies size, format, pixels, palette, display fields and alpha channel.
  void Assign(const TIVBitmap& source);

  // Changes whenever the pixels may have changed: at every Allocate, at a
  // fill, a palette change or new rows, and at Touch. No two bitmaps share a
  // value, so drawing can tell a new picture from the one it drew before.
  uint64_t ContentStamp() const { return fStamp; }
  // For code that writes rows in place without allocating them again.
  void Touch();

  // A QImage over the rows, without copying, for the formats drawing takes
  // as they are (iv1g, iv8p, iv8g, iv24RGB, iv32RGB with 32-bit alignment);
  // a converted copy for the others. Valid while the bitmap is unchanged.
  QImage ToQImage() const;

  // Display fields carried by the raw bitmap block.
  bool fFull = false;
  int32_t fPaletteUsed = 256;
  double fBlackValue = 0.0;
  double fWhiteValue = 0.0;
  std::array<int32_t, 4> fChannelOffset{0, 0, 0, 0};
  bool fEnableChannelOffset = false;
  int32_t fContrast = 0;

 private:
  void ReleaseRows();
  // Rebuilds the rows in another format or alignment, converting the
  // pixels; false (bitmap unchanged) when the memory cannot be had.
  bool Rebuild(TIVPixelFormat format, int32_t alignment);

  int32_t fWidth = 0;
  int32_t fHeight = 0;
  TIVPixelFormat fPixelFormat = TIVPixelFormat::ivnull;
  int32_t fBitAlignment = 32;
  int64_t fRowLen = 0;
  TIVLocation fLocation = TIVLocation::ivMemory;
  bool fReallocatePending = false;
  uint64_t fStamp = 0;
  uint8_t* fBits = nullptr;            // first byte of row 0
  std::unique_ptr<uint8_t[]> fStorage;  // owns the rows (fBits may lie inside)
  std::vector<TRGB> fRGBPalette;
  std::unique_ptr<TIVBitmap> fAlphaChannel;

  friend class TIVBitmapStorage;
};

// Lets a reader place the rows inside a larger buffer it fills in one go
// (for example a decompressor writing a whole block). The bitmap must have
// been given its size and format by Allocate; its old rows are released,
// `rows` (ImageSize() bytes inside `storage`) becomes row 0 and `storage`
// the memory that owns it.
class TIVBitmapStorage {
 public:
  static void AdoptStorage(TIVBitmap& bitmap, std::unique_ptr<uint8_t[]> storage, uint8_t* rows);
};

}  // namespace iv
