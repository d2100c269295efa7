#pragma once
// Helpers of the view state tests: a little-endian byte builder, pictures
// with recognisable pixels and streams that fail on purpose.

#include "viewstate/stream.h"
#include "viewstate/zlibpack.h"

#include "imageview/model/imageview.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vstest {

class Bytes {
 public:
  Bytes& I32(int32_t v) { return Put(&v, 4); }
  Bytes& U16(uint16_t v) { return Put(&v, 2); }
  Bytes& U8(uint8_t v) { return Put(&v, 1); }
  Bytes& F64(double v) { return Put(&v, 8); }
  Bytes& Text(std::string_view s) { return Put(s.data(), s.size()); }
  Bytes& Raw(const std::vector<uint8_t>& b) { return Put(b.data(), b.size()); }
  Bytes& Put(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
    return *this;
  }
  std::vector<uint8_t> data;
};

int32_t I32At(const std::vector<uint8_t>& b, size_t at);
double F64At(const std::vector<uint8_t>& b, size_t at);
void PutI32At(std::vector<uint8_t>& b, size_t at, int32_t v);

// Fills every byte of the rows (padding included) from a seed, so that a
// copy can be compared byte for byte.
void FillRows(iv::TIVBitmap& bitmap, uint32_t seed);
std::vector<uint8_t> RowBytes(const iv::TIVBitmap& bitmap);
// The raw bitmap block the writer makes of the bitmap.
std::vector<uint8_t> RawBlock(const iv::TIVBitmap& bitmap);

// A bitmap in memory of that size and format with patterned rows, a
// palette of 256 distinct entries for iv8p and, when asked, an alpha channel
// that is not full.
void MakePicture(iv::TIVBitmap& bitmap, int32_t w, int32_t h, iv::TIVPixelFormat format,
                 bool alpha, uint32_t seed = 1);

// Gives the view's current layer a patterned 24-bit picture of that size.
void SetPicture(iv::TImageView& view, int32_t w, int32_t h, uint32_t seed = 1);

// The chunks ZlibCompress hands its sink for `parts`, in order.
std::vector<std::vector<uint8_t>> ZlibChunks(const vs::ByteParts& parts);

// A memory stream that takes `capacity` bytes and then refuses writes.
class FullDiskStream : public vs::TMemoryStream {
 public:
  explicit FullDiskStream(int64_t capacity) : fCapacity(capacity) {}
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;

 private:
  int64_t fCapacity;
};

}  // namespace vstest
