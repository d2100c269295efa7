#include "rawbitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace vs {

using iv::TIVBitmap;
using iv::TIVPixelFormat;

namespace {

constexpr char kMagic[12] = {'T', 'I', 'V', 'B', 'I', 'T', 'M', 'A', 'P', 'R', 'A', 'W'};
constexpr int32_t kMaxPaletteLen = 256;
static_assert(sizeof(iv::TRGB) == 3, "palette entries are stored as 3 bytes");

// The fields ahead of the pixel rows, as read.
struct RawHeader {
  std::vector<iv::TRGB> palette;
  int32_t width = 0;
  int32_t height = 0;
  TIVPixelFormat format = TIVPixelFormat::ivnull;
  bool full = false;
  int32_t paletteUsed = 256;
  double blackValue = 0.0;
  double whiteValue = 0.0;
  std::array<int32_t, 4> channelOffset{};
  bool enableChannelOffset = false;
  int32_t contrast = 0;
  int32_t bitAlignment = 32;
  int64_t rowLen = 0;  // of the stored rows; 0 when the block holds no pixels

  bool HasPixels() const {
    return width > 0 && height > 0 && format != TIVPixelFormat::ivnull;
  }
  int64_t PixelBytes() const { return HasPixels() ? rowLen * height : 0; }
  // Offset of the first pixel row within the block.
  int64_t RowsOffset() const { return 75 + 3 * static_cast<int64_t>(palette.size()); }
};

// The magic and a version of 0 or more; false when they are not there.
bool ReadSignature(FieldReader& in) {
  char magic[sizeof kMagic];
  if (in.Some(magic, sizeof magic) != sizeof magic) return false;
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return false;
  int32_t version = 0;
  return in.Some(&version, sizeof version) == sizeof version && version >= 0;
}

RawHeader ReadHeaderFields(FieldReader& in) {
  RawHeader h;
  const int32_t paletteLen = in.Int32();
  if (paletteLen < 0 || paletteLen > kMaxPaletteLen) in.Damaged();
  h.palette.resize(static_cast<size_t>(paletteLen));
  in.Bytes(h.palette.data(), 3 * static_cast<int64_t>(paletteLen));
  h.width = in.Int32();
  h.height = in.Int32();
  if (!EnumFromByte<TIVPixelFormat, iv::kPixelFormatCount>(in.Byte(), h.format)) in.Damaged();
  h.full = in.Bool();
  h.paletteUsed = in.Int32();
  h.blackValue = in.Double();
  h.whiteValue = in.Double();
  in.Bytes(h.channelOffset.data(), sizeof h.channelOffset);
  h.enableChannelOffset = in.Bool();
  h.contrast = in.Int32();
  h.bitAlignment = in.Int32();
  if (h.bitAlignment != 32 && h.bitAlignment != 8) in.Damaged();
  if (h.HasPixels()) {
    const int64_t bits = int64_t{h.width} * iv::BitsPerPixel(h.format);
    if (bits > std::numeric_limits<int32_t>::max() - 31) in.Damaged();
    h.rowLen = iv::CalcRowLength(h.width, iv::BitsPerPixel(h.format), h.bitAlignment);
    in.Require(h.PixelBytes() + 1);
  }
  return h;
}

// Gives the bitmap the stored size, format, palette and display fields;
// false when it cannot hold the pixels (it is then empty).
bool ApplyHeader(TIVBitmap& bitmap, const RawHeader& h) {
  bitmap.SetBitAlignment(h.bitAlignment);
  const bool allocated = bitmap.Allocate(h.width, h.height, h.format);
  // A palette always has 256 entries, so that no pixel index reaches past it.
  std::vector<iv::TRGB> palette = h.palette;
  if (!palette.empty() || bitmap.PixelFormat() == TIVPixelFormat::iv8p)
    palette.resize(kMaxPaletteLen);
  bitmap.SetPalette(std::move(palette));
  bitmap.fFull = h.full;
  bitmap.fPaletteUsed = h.paletteUsed;
  bitmap.fBlackValue = h.blackValue;
  bitmap.fWhiteValue = h.whiteValue;
  bitmap.fChannelOffset = h.channelOffset;
  bitmap.fEnableChannelOffset = h.enableChannelOffset;
  bitmap.fContrast = h.contrast;
  return allocated;
}

bool RowsFitAsStored(const TIVBitmap& bitmap, const RawHeader& h) {
  return bitmap.PixelFormat() == h.format && bitmap.RowLen() == h.rowLen;
}

// A stored row into a bitmap that keeps its rows otherwise: 16-bit gray
// held as 8-bit gray keeps each level's high byte; other rows keep their
// bytes up to the shorter row length.
void ConvertRow(const TIVBitmap& bitmap, const RawHeader& h, const uint8_t* stored, uint8_t* row) {
  if (h.format == TIVPixelFormat::iv16g && bitmap.PixelFormat() == TIVPixelFormat::iv8g) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) row[x] = stored[2 * x + 1];
    return;
  }
  std::memcpy(row, stored, static_cast<size_t>(std::min(h.rowLen, bitmap.RowLen())));
}

void ReadRows(TIVBitmap& bitmap, const RawHeader& h, FieldReader& in) {
  if (RowsFitAsStored(bitmap, h)) {
    in.Bytes(bitmap.Bits(), h.PixelBytes());
    return;
  }
  std::vector<uint8_t> stored(static_cast<size_t>(h.rowLen));
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    in.Bytes(stored.data(), h.rowLen);
    ConvertRow(bitmap, h, stored.data(), bitmap.GetScanLine(y));
  }
}

void ReadAlpha(TIVBitmap& bitmap, FieldReader& in) {
  if (in.Byte() == 0) {
    bitmap.RemoveAlphaChannel();
    return;
  }
  in.Require(iv::CalcRowLength(bitmap.Width(), 8, 32) * bitmap.Height() + 1);
  TIVBitmap* alpha = bitmap.AlphaChannel();
  in.Bytes(alpha->Bits(), alpha->ImageSize());
  alpha->fFull = in.Bool();
}

// Everything after the header fields. A bitmap that cannot hold the pixels
// ends empty and the rest of the block is not looked at. False when the
// block holds pixels that the bitmap could not take.
bool ReadBody(TIVBitmap& bitmap, const RawHeader& h, FieldReader& in) {
  if (!ApplyHeader(bitmap, h)) {
    bitmap.RemoveAlphaChannel();
    return !h.HasPixels();
  }
  try {
    ReadRows(bitmap, h, in);
    ReadAlpha(bitmap, in);
  } catch (...) {
    bitmap.FreeImage();
    throw;
  }
  return true;
}

// Reads the whole block piece by piece from zlib data.
bool LoadRAWInflating(TIVBitmap& bitmap, std::span<const uint8_t> zlibData, bool* held) {
  InflateSource source(zlibData.data(), static_cast<int64_t>(zlibData.size()));
  return LoadRAW(bitmap, source, held);
}

void Tell(bool* held, bool value) {
  if (held) *held = value;
}

}  // namespace

// ---- Writing ------------------------------------------------------------------

RawBlockParts::RawBlockParts(const TIVBitmap& bitmap) {
  TMemoryStream head;
  FieldWriter out(head);
  out.Bytes(kMagic, sizeof kMagic);
  out.Int32(0);
  out.Int32(bitmap.PaletteLen());
  out.Bytes(bitmap.Palette().data(), 3 * static_cast<int64_t>(bitmap.PaletteLen()));
  out.Int32(bitmap.Width());
  out.Int32(bitmap.Height());
  out.Enum(bitmap.PixelFormat());
  out.Bool(bitmap.fFull);
  out.Int32(bitmap.fPaletteUsed);
  out.Double(bitmap.fBlackValue);
  out.Double(bitmap.fWhiteValue);
  out.Bytes(bitmap.fChannelOffset.data(), sizeof bitmap.fChannelOffset);
  out.Bool(bitmap.fEnableChannelOffset);
  out.Int32(bitmap.fContrast);
  out.Int32(bitmap.BitAlignment());
  fHead = std::move(head.Data());

  const TIVBitmap* alpha = bitmap.AlphaChannelIfAny();
  fAlphaFlag = {static_cast<uint8_t>(alpha ? 1 : 0)};
  fParts.emplace_back(fHead);
  fParts.emplace_back(bitmap.Bits(), bitmap.Bits() ? static_cast<size_t>(bitmap.ImageSize()) : 0);
  fParts.emplace_back(fAlphaFlag);
  if (alpha) {
    fAlphaFull = {static_cast<uint8_t>(alpha->fFull ? 1 : 0)};
    fParts.emplace_back(alpha->Bits(), alpha->Bits() ? static_cast<size_t>(alpha->ImageSize()) : 0);
    fParts.emplace_back(fAlphaFull);
  }
}

int64_t RawBlockParts::Size() const {
  int64_t size = 0;
  for (const auto& part : fParts) size += static_cast<int64_t>(part.size());
  return size;
}

int64_t CalcRAWSize(const TIVBitmap& bitmap) {
  int64_t size = 76 + 3 * int64_t{bitmap.PaletteLen()} + bitmap.ImageSize();
  if (const TIVBitmap* alpha = bitmap.AlphaChannelIfAny()) size += alpha->ImageSize() + 1;
  return size;
}

void SaveRAWToBufferOrStream(const TIVBitmap& bitmap, uint8_t* buffer, TStream* stream,
                             bool streamHasSize) {
  if (!buffer && !stream) return;
  const RawBlockParts block(bitmap);
  const ByteParts& parts = block.Parts();
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto& part = parts[i];
    if (buffer) {
      if (!part.empty()) std::memcpy(buffer, part.data(), part.size());
      buffer += part.size();
      continue;
    }
    if (streamHasSize && (i == RawBlockParts::kRowsPart || i == RawBlockParts::kAlphaRowsPart)) {
      const int64_t target = stream->Position() + static_cast<int64_t>(part.size());
      try {
        if (stream->Size() < target) stream->SetSize(target);
      } catch (...) {
        // Growing ahead of the pixel rows only saves reallocations; the
        // writes below still check every byte.
        if (i == RawBlockParts::kAlphaRowsPart) throw;
      }
    }
    stream->WriteBuffer(part.data(), static_cast<int64_t>(part.size()));
  }
}

// ---- Reading -------------------------------------------------------------------

bool LoadRAW(TIVBitmap& bitmap, ByteSource& source, bool* held) {
  Tell(held, true);
  FieldReader in(source, PictureDamagedMessage());
  if (!ReadSignature(in)) return false;
  const RawHeader h = ReadHeaderFields(in);
  Tell(held, ReadBody(bitmap, h, in));
  return true;
}

bool LoadRAWFromBufferOrStream(TIVBitmap& bitmap, const uint8_t* buffer, int64_t bufferSize,
                               TStream* stream) {
  if (buffer) {
    SpanSource source(buffer, bufferSize);
    return LoadRAW(bitmap, source);
  }
  if (!stream) return false;
  StreamSource source(*stream);
  return LoadRAW(bitmap, source);
}

bool LoadRAWFromZlib(TIVBitmap& bitmap, std::span<const uint8_t> zlibData, bool* held) {
  Tell(held, true);
  RawHeader h;
  {
    InflateSource probe(zlibData.data(), static_cast<int64_t>(zlibData.size()));
    FieldReader in(probe, PictureDamagedMessage());
    if (!ReadSignature(in)) return false;
    h = ReadHeaderFields(in);
    if (!h.HasPixels()) {
      ReadBody(bitmap, h, in);
      return true;
    }
  }
  // The block without an alpha channel, inflated in one go into memory
  // whose pixel part becomes the bitmap's rows (on a 64-byte boundary).
  const int64_t rowsAt = h.RowsOffset();
  const int64_t size = rowsAt + h.PixelBytes() + 1;
  const int64_t lead = (64 - rowsAt % 64) % 64;
  // Not touched here: the threads that inflate into it map its pages.
  std::unique_ptr<uint8_t[]> storage(new uint8_t[static_cast<size_t>(lead + size)]);
  const std::span<uint8_t> block(storage.get() + lead, static_cast<size_t>(size));
  int64_t produced = 0;
  if (InflateAll(zlibData, block, &produced) != InflateResult::Complete || produced != size ||
      block.back() != 0) {
    // An alpha channel, bytes after the block, or data that end early or
    // are corrupt: read piece by piece, which tells which.
    storage.reset();
    return LoadRAWInflating(bitmap, zlibData, held);
  }
  uint8_t* rows = block.data() + rowsAt;
  if (!ApplyHeader(bitmap, h)) {
    bitmap.RemoveAlphaChannel();
    Tell(held, false);
    return true;
  }
  if (RowsFitAsStored(bitmap, h)) {
    iv::TIVBitmapStorage::AdoptStorage(bitmap, std::move(storage), rows);
  } else {
    SpanSource source(rows, h.PixelBytes());
    FieldReader in(source, PictureDamagedMessage());
    ReadRows(bitmap, h, in);
  }
  bitmap.RemoveAlphaChannel();
  return true;
}

}  // namespace vs
