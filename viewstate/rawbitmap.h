#pragma once
// The raw bitmap block: the uncompressed serial form of one bitmap (palette,
// size, pixel format, display fields, pixel rows top row first and the
// optional alpha channel). It has no length of its own; its size follows
// from its fields.

#include "fields.h"
#include "stream.h"
#include "zlibpack.h"

#include "imageview/model/ivbitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vs {

// The block of a bitmap as consecutive byte ranges: the fields are held
// here, the pixel and alpha rows are referred to where the bitmap keeps
// them (valid while the bitmap is unchanged).
class RawBlockParts {
 public:
  explicit RawBlockParts(const iv::TIVBitmap& bitmap);
  const ByteParts& Parts() const { return fParts; }
  int64_t Size() const;
  // Index of the part holding the pixel rows, and of the one holding the
  // alpha rows when the bitmap has an alpha channel.
  static constexpr size_t kRowsPart = 1;
  static constexpr size_t kAlphaRowsPart = 3;

 private:
  std::vector<uint8_t> fHead;
  std::vector<uint8_t> fAlphaFlag;
  std::vector<uint8_t> fAlphaFull;
  ByteParts fParts;
};

// Bytes of the block that the bitmap would write now.
int64_t CalcRAWSize(const iv::TIVBitmap& bitmap);

// Writes the block into `buffer` from its first byte (the caller provides
// CalcRAWSize bytes) or, without a buffer, at the stream's position. With
// `streamHasSize` the stream is grown once ahead of the pixel rows and once
// ahead of the alpha rows. With neither buffer nor stream nothing happens.
void SaveRAWToBufferOrStream(const iv::TIVBitmap& bitmap, uint8_t* buffer, TStream* stream,
                             bool streamHasSize);

// Reads a block from the `bufferSize` bytes at `buffer` or, without a
// buffer, from the stream's position, into the bitmap. False when the input
// does not begin with the block's magic and a version of 0 or more (an
// input too short to hold them included): the bitmap is then untouched.
// A block that breaks its own limits or ends early raises EReadError; the
// bitmap is then either as it was or empty, never half read. A block whose
// pixels the bitmap cannot take (a format a platform-held bitmap refuses,
// or not enough memory) leaves it empty; `held`, when given, is then set to
// false (else to true).
bool LoadRAWFromBufferOrStream(iv::TIVBitmap& bitmap, const uint8_t* buffer, int64_t bufferSize,
                               TStream* stream);
// The same from any source of bytes.
bool LoadRAW(iv::TIVBitmap& bitmap, ByteSource& source, bool* held = nullptr);
// The same from a zlib stream holding the block. The pixel rows are
// inflated in one go into memory that the bitmap then keeps.
bool LoadRAWFromZlib(iv::TIVBitmap& bitmap, std::span<const uint8_t> zlibData,
                     bool* held = nullptr);

}  // namespace vs
