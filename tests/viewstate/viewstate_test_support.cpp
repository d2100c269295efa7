/*
 * Helpers for the view state tests: 32-bit and 64-bit reads and writes at byte offsets of a saved
 * stream, pictures filled with repeatable noise, copies of pixel rows and RAW blocks, the zlib
 * writer's chunks collected one by one, and a memory stream that runs out of room at a set
 * capacity.
 */
#include "viewstate_test_support.h"

#include "support/errors.h"
#include "viewstate/rawbitmap.h"
#include "viewstate/stream.h"

#include <algorithm>

namespace vstest {

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  // memcpy allows any offset, aligned or not. The value comes out in host byte order.
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

double F64At(const std::vector<uint8_t>& b, size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

void PutI32At(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

void FillRows(iv::TIVBitmap& bitmap, uint32_t seed) {
  // Each seed gives its own repeatable sequence. The high byte of each step is used because the
  // low bits of such a generator repeat quickly.
  uint32_t state = seed * 2654435761u + 12345u;
  uint8_t* p = bitmap.Bits();
  for (int64_t i = 0; i < bitmap.ImageSize(); ++i) {
    state = state * 1664525u + 1013904223u;
    p[i] = static_cast<uint8_t>(state >> 24);
  }
}

std::vector<uint8_t> RowBytes(const iv::TIVBitmap& bitmap) {
  // A bitmap without pixel memory gives an empty vector, so two empty pictures compare equal.
  if (!bitmap.Bits()) return {};
  return {bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize()};
}

std::vector<uint8_t> RawBlock(const iv::TIVBitmap& bitmap) {
  vs::TMemoryStream stream;
  vs::SaveRAWToBufferOrStream(bitmap, nullptr, &stream, false);
  return stream.Data();
}

void MakePicture(iv::TIVBitmap& bitmap, int32_t w, int32_t h, iv::TIVPixelFormat format,
                 bool alpha, uint32_t seed) {
  bitmap.SetLocation(iv::TIVLocation::ivMemory);
  bitmap.Allocate(w, h, format);
  FillRows(bitmap, seed);
  if (format == iv::TIVPixelFormat::iv8p) {
    std::vector<iv::TRGB> palette(256);
    for (int i = 0; i < 256; ++i)
      palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                    static_cast<uint8_t>(i * 7)};
    bitmap.SetPalette(palette);
  }
  if (alpha) {
    iv::TIVBitmap* a = bitmap.AlphaChannel();
    FillRows(*a, seed + 100);
    a->fFull = false;
  }
}

void SetPicture(iv::TImageView& view, int32_t w, int32_t h, uint32_t seed) {
  iv::TIVBitmap& bitmap = *view.IVBitmap();
  bitmap.Allocate(w, h, iv::TIVPixelFormat::iv24RGB);
  FillRows(bitmap, seed);
  view.Update();
}

std::vector<std::vector<uint8_t>> ZlibChunks(const vs::ByteParts& parts) {
  std::vector<std::vector<uint8_t>> chunks;
  vs::ZlibCompress(parts, [&](std::span<const uint8_t> chunk) {
    // Every chunk handed to the sink is copied on its own, so tests can check the chunk
    // boundaries: header, pieces, checksum.
    chunks.emplace_back(chunk.begin(), chunk.end());
  });
  return chunks;
}

int64_t FullDiskStream::Write(const void* buffer, int64_t count) {
  // Writes are cut to the room left. With capacity 10 at position 8, a 5-byte write writes 2. Past
  // the capacity the room is 0.
  const int64_t room = std::max<int64_t>(0, fCapacity - Position());
  return TMemoryStream::Write(buffer, std::min(count, room));
}

void FullDiskStream::SetSize(int64_t size) {
  if (size > fCapacity) throw vok::EWriteError(QStringLiteral("Stream write error"));
  TMemoryStream::SetSize(size);
}

}  // namespace vstest
