/*
 * Manages the pixel rows of a layer picture: it sizes rows for a format and alignment, allocates
 * them within physical memory, converts them between formats, alignments and storage locations,
 * and exchanges them with QImage. Allocate sets size, format and row length, and Rebuild, Fill,
 * CopyFromTBitmap, Assign and ToQImage all work on fBits laid out as fHeight rows fRowLen bytes
 * apart. fStorage owns the memory while fBits points at row 0, so AdoptStorage can hand over rows
 * lying inside a larger buffer. Allocate, Fill, SetPalette, ReleaseRows and AdoptStorage draw a
 * new stamp from one process-wide counter in Touch.
 */
#include "ivbitmap.h"

#include "ivpixel.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace iv {
namespace {

constexpr int kPaletteSize = 256;

// Total physical memory of the machine in bytes (the largest value when
// the system does not tell).
int64_t PhysicalMemoryBytes() {
  // sysconf returns -1 when a value is unknown, and the check below treats that as no limit.
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::numeric_limits<int64_t>::max();
  // A product beyond int64 would wrap, so it also counts as no limit.
  if (pages > std::numeric_limits<int64_t>::max() / pageSize) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(pages) * pageSize;
}

// Alignments are in bits: 8, 16, 32 or 64 pass, while 0, 4 or 12 do not.
bool ValidAlignment(int32_t alignment) { return alignment >= 8 && alignment % 8 == 0; }

// Row storage of rowLen x height bytes, or null when the size is not
// sensible for this machine or the memory cannot be had.
std::unique_ptr<uint8_t[]> AllocateRows(int32_t width, int32_t height, int32_t bitsPerPixel,
                                        int64_t rowLen) {
  // This also rejects the zero row length that CalcRowLength gives for alignments under 8.
  if (width <= 0 || height <= 0 || rowLen <= 0) return nullptr;
  // A row length computed from a wrapped product cannot hold its pixels.
  if (rowLen * 8 < static_cast<int64_t>(width) * bitsPerPixel) return nullptr;
  // Both factors are positive and rowLen fits 32 bits, so the product stays within int64.
  const int64_t size = rowLen * height;
  // Requests larger than the machine's physical memory are refused without trying.
  if (size > PhysicalMemoryBytes()) return nullptr;
  if (static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max()) return nullptr;
  // Nothrow new gives null instead of throwing, so running out of memory takes the same null path
  // as the checks above.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
}

// QImage can wrap existing rows only when the data and row length are 4-byte aligned; ToQImage
// copies the rows when this is false.
bool Aligned4(const void* p, int64_t rowLen) {
  return reinterpret_cast<uintptr_t>(p) % 4 == 0 && rowLen % 4 == 0;
}

}  // namespace

int64_t CalcRowLength(int32_t width, int32_t bitsPerPixel, int32_t alignment) {
  // The bit count is computed in unsigned 32-bit arithmetic, so a huge width wraps instead of
  // overflowing; AllocateRows detects the wrapped row length.
  const uint32_t m = static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel);
  int32_t r;
  if (alignment == 32) {
    // Example: width 10 at 24 bits gives m = 240, (240 + 31) >> 5 = 8 units of 32 bits, and 8 × 4
    // = 32 bytes.
    r = static_cast<int32_t>(((m + 31u) >> 5) << 2);
  } else if (alignment < 8) {
    r = 0;  // no whole byte per alignment unit: the rows hold nothing
  } else {
    // Signed 32-bit arithmetic that wraps like the machine's registers.
    const int32_t sum = static_cast<int32_t>(m + static_cast<uint32_t>(alignment - 1));
    // Example: alignment 16 with m = 240 gives sum 255, 255 / 16 = 15 units of 2 bytes each, so 30
    // bytes.
    const int32_t units = sum / alignment;
    r = static_cast<int32_t>(static_cast<uint32_t>(units) * static_cast<uint32_t>(alignment / 8));
  }
  return static_cast<int64_t>(r);
}

int BitsPerPixel(TIVPixelFormat format) {
  switch (format) {
    case TIVPixelFormat::ivnull: return 0;
    case TIVPixelFormat::iv1g: return 1;
    case TIVPixelFormat::iv8p: return 8;
    case TIVPixelFormat::iv8g: return 8;
    case TIVPixelFormat::iv16g: return 16;
    case TIVPixelFormat::iv24RGB: return 24;
    case TIVPixelFormat::iv32f: return 32;
    case TIVPixelFormat::ivCMYK: return 32;
    case TIVPixelFormat::iv48RGB: return 48;
    case TIVPixelFormat::ivCIELab: return 24;
    case TIVPixelFormat::iv32RGB: return 32;
  }
  // Reached only for values outside the listed enumerators.
  return 0;
}

bool PlatformHoldsFormat(TIVPixelFormat format) {
  switch (format) {
    case TIVPixelFormat::iv1g:
    case TIVPixelFormat::iv8p:
    case TIVPixelFormat::iv8g:
    case TIVPixelFormat::iv24RGB:
    case TIVPixelFormat::iv32RGB:
      return true;
    default:
      return false;
  }
}

TIVBitmap::TIVBitmap() { Touch(); }
TIVBitmap::~TIVBitmap() = default;

void TIVBitmap::Touch() {
  static std::atomic<uint64_t> lastStamp{0};
  // Pre-incrementing one static atomic counter gives each call a distinct, nonzero value across
  // all bitmaps and threads.
  fStamp = ++lastStamp;
}

void TIVBitmap::ReleaseRows() {
  fStorage.reset();
  fBits = nullptr;
  Touch();
}

bool TIVBitmap::Allocate(int32_t width, int32_t height, TIVPixelFormat format) {
  const bool held = fLocation == TIVLocation::ivTBitmap;
  // A platform-held bitmap cannot keep 16-bit gray, so 8-bit gray is used, and the equality test
  // below compares this mapped format.
  if (held && format == TIVPixelFormat::iv16g) format = TIVPixelFormat::iv8g;
  // A pending reallocation from SetBitAlignment or Assign forces new rows even when size and
  // format match.
  if (width == fWidth && height == fHeight && format == fPixelFormat && !fReallocatePending &&
      fBits != nullptr) {
    Touch();  // the caller is about to write new pixels
    return true;
  }

  ReleaseRows();
  // The early return above keeps the alpha channel; only a real reallocation drops it.
  RemoveAlphaChannel();
  fReallocatePending = false;
  // Platform-held rows use 32-bit alignment whatever SetBitAlignment asked for.
  if (held) fBitAlignment = 32;

  std::unique_ptr<uint8_t[]> rows;
  int64_t rowLen = 0;
  // With ivnull or a format the platform cannot hold, rows stays null and the bitmap takes the
  // failure path below.
  if (format != TIVPixelFormat::ivnull && (!held || PlatformHoldsFormat(format))) {
    rowLen = CalcRowLength(width, BitsPerPixel(format), fBitAlignment);
    rows = AllocateRows(width, height, BitsPerPixel(format), rowLen);
  }
  if (!rows) {
    fWidth = fHeight = 0;
    fPixelFormat = TIVPixelFormat::ivnull;
    fRowLen = 0;
    fRGBPalette.clear();
    return false;
  }
  fStorage = std::move(rows);
  fBits = fStorage.get();
  // Row padding holds no pixels, but it is saved with the rows: keep it
  // zero so that files never carry stray memory.
  const int64_t used = (int64_t{width} * BitsPerPixel(format) + 7) / 8;
  if (used < rowLen)
    for (int64_t row = 0; row < height; ++row)
      std::memset(fBits + row * rowLen + used, 0, static_cast<size_t>(rowLen - used));
  fWidth = width;
  fHeight = height;
  fPixelFormat = format;
  fRowLen = rowLen;
  if (format == TIVPixelFormat::iv8p)
    fRGBPalette.assign(kPaletteSize, TRGB{});
  else
    fRGBPalette.clear();
  return true;
}

void TIVBitmap::FreeImage() {
  ReleaseRows();
  RemoveAlphaChannel();
  fRGBPalette.clear();
  fWidth = fHeight = 0;
  fPixelFormat = TIVPixelFormat::ivnull;
  fRowLen = 0;
}

void TIVBitmap::Fill(QRgb color) {
  if (IsEmpty() || fBits == nullptr) return;
  Touch();
  uint8_t* first = fBits;
  // Only the first row is encoded pixel by pixel; the other rows are byte copies of it.
  for (int32_t x = 0; x < fWidth; ++x) WritePixel(fPixelFormat, first, x, color, fRGBPalette);
  for (int32_t y = 1; y < fHeight; ++y)
    std::memcpy(fBits + y * fRowLen, first, static_cast<size_t>(fRowLen));
}

bool TIVBitmap::Rebuild(TIVPixelFormat format, int32_t alignment) {
  // Without rows only the alignment is recorded, and the next Allocate uses it.
  if (fBits == nullptr) {  // no rows to convert
    fBitAlignment = alignment;
    return true;
  }
  const int64_t rowLen = CalcRowLength(fWidth, BitsPerPixel(format), alignment);
  std::unique_ptr<uint8_t[]> rows = AllocateRows(fWidth, fHeight, BitsPerPixel(format), rowLen);
  if (!rows) return false;
  for (int32_t y = 0; y < fHeight; ++y) {
    const uint8_t* src = fBits + y * fRowLen;
    uint8_t* dst = rows.get() + y * rowLen;
    if (format == fPixelFormat) {
      // With an unchanged format the bytes are copied, cut to the shorter of the two row lengths.
      std::memcpy(dst, src, static_cast<size_t>(std::min(rowLen, fRowLen)));
    } else {
      for (int32_t x = 0; x < fWidth; ++x)
        WritePixel(format, dst, x, ReadPixel(fPixelFormat, src, x, fRGBPalette), fRGBPalette);
    }
  }
  // The palette is kept only when the format is unchanged or the target is iv8p.
  if (format != fPixelFormat && format != TIVPixelFormat::iv8p) fRGBPalette.clear();
  // The old rows are replaced only after the conversion, so a failed allocation above leaves the
  // bitmap as it was.
  fStorage = std::move(rows);
  fBits = fStorage.get();
  fPixelFormat = format;
  fBitAlignment = alignment;
  fRowLen = rowLen;
  return true;
}

void TIVBitmap::SetBitAlignment(int32_t alignment) {
  if (alignment == fBitAlignment || !ValidAlignment(alignment)) return;
  if (fLocation != TIVLocation::ivMemory) {
    // A bitmap that is not in memory keeps its rows; the flag makes its next Allocate build new
    // ones.
    fReallocatePending = true;
    return;
  }
  Rebuild(fPixelFormat, alignment);
}

void TIVBitmap::SetLocation(TIVLocation location) {
  if (location == fLocation) return;
  // A pending reallocation belongs to the old location and is dropped.
  fReallocatePending = false;
  if (location == TIVLocation::ivTBitmap) {
    TIVPixelFormat format = fPixelFormat;
    if (format == TIVPixelFormat::iv16g)
      format = TIVPixelFormat::iv8g;
    else if (format != TIVPixelFormat::ivnull && !PlatformHoldsFormat(format))
      format = TIVPixelFormat::iv24RGB;
    // Rebuild runs only if the format or alignment must change; if it cannot get memory, the
    // bitmap is emptied.
    if ((format != fPixelFormat || fBitAlignment != 32) && !Rebuild(format, 32))
      FreeImage();  // a platform-held bitmap cannot keep what it cannot hold
    fBitAlignment = 32;
  }
  fLocation = location;
}

uint8_t* TIVBitmap::GetScanLine(int32_t row) {
  if (fBits == nullptr || row < 0 || row >= fHeight) return nullptr;
  // row is promoted to int64 before the multiplication, so large offsets do not wrap.
  return fBits + row * fRowLen;
}

const uint8_t* TIVBitmap::GetScanLine(int32_t row) const {
  if (fBits == nullptr || row < 0 || row >= fHeight) return nullptr;
  return fBits + row * fRowLen;
}

void TIVBitmap::SetPalette(std::vector<TRGB> palette) {
  // No more entries than an 8-bit index reaches; an indexed picture always
  // keeps a whole table, so every index finds an entry.
  if (palette.size() > kPaletteSize) palette.resize(kPaletteSize);
  // For iv8p a shorter table is padded with black entries; other formats keep the given length.
  if (fPixelFormat == TIVPixelFormat::iv8p) palette.resize(kPaletteSize);
  fRGBPalette = std::move(palette);
  Touch();
}

TIVBitmap* TIVBitmap::AlphaChannel() {
  if (!fAlphaChannel) {
    auto alpha = std::make_unique<TIVBitmap>();
    // For an empty parent Allocate fails, and the channel is still created but stays empty.
    if (alpha->Allocate(fWidth, fHeight, TIVPixelFormat::iv8g))
      std::memset(alpha->fBits, 255, static_cast<size_t>(alpha->ImageSize()));
    alpha->fFull = true;
    fAlphaChannel = std::move(alpha);
  }
  return fAlphaChannel.get();
}

void TIVBitmap::RemoveAlphaChannel() { fAlphaChannel.reset(); }

bool TIVBitmap::CopyFromTBitmap(const QImage& image) {
  TIVPixelFormat format = TIVPixelFormat::iv24RGB;
  QImage source;
  // Each branch picks a framework format whose row bytes match the target pixel format, so rows
  // can be copied verbatim.
  if (image.depth() == 1) {
    format = TIVPixelFormat::iv1g;
    source = image.convertToFormat(QImage::Format_Mono);
  } else if (image.hasAlphaChannel()) {
    format = TIVPixelFormat::iv32RGB;
    source = image.convertToFormat(QImage::Format_ARGB32);
  } else {
    source = image.convertToFormat(QImage::Format_BGR888);
  }
  // Dropped here because Allocate keeps an existing alpha channel when size and format are
  // unchanged.
  RemoveAlphaChannel();
  // A conversion without memory gives a null image.
  if (source.isNull()) {
    FreeImage();
    return false;
  }
  // A failed Allocate has already left the bitmap empty.
  if (!Allocate(image.width(), image.height(), format)) return false;
  // A set bit is a white pixel here; the framework's table may say otherwise.
  const bool invert = format == TIVPixelFormat::iv1g && source.colorCount() >= 2 &&
                      qGray(source.color(0)) > qGray(source.color(1));
  // Only the pixel bytes are copied, not the padding, since the source and target row lengths may
  // differ.
  const size_t bytes = static_cast<size_t>((static_cast<int64_t>(fWidth) * BitsPerPixel(format) + 7) / 8);
  for (int32_t y = 0; y < fHeight; ++y) {
    uint8_t* dst = GetScanLine(y);
    std::memcpy(dst, source.constScanLine(y), bytes);
    if (invert)
      for (size_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(~dst[i]);
  }
  // The opacity goes to the alpha channel: the fourth byte is no opacity.
  if (format == TIVPixelFormat::iv32RGB && AlphaChannel()->Bits() != nullptr) {
    bool full = true;
    for (int32_t y = 0; y < fHeight; ++y) {
      const uint8_t* src = source.constScanLine(y);
      uint8_t* alpha = fAlphaChannel->GetScanLine(y);
      // Byte x * 4 + 3 of each source row is taken as pixel x's opacity, and full stays true only
      // while every value is 255.
      for (int32_t x = 0; x < fWidth; ++x) full &= (alpha[x] = src[x * 4 + 3]) == 255;
    }
    fAlphaChannel->fFull = full;
  }
  return true;
}

void TIVBitmap::Assign(const TIVBitmap& source) {
  if (&source == this) return;
  fLocation = source.fLocation;
  fBitAlignment = source.fBitAlignment;
  // This forces Allocate to build new rows with the copied alignment even if size and format
  // already match.
  fReallocatePending = true;
  if (Allocate(source.fWidth, source.fHeight, source.fPixelFormat))
    std::memcpy(fBits, source.fBits, static_cast<size_t>(ImageSize()));
  else
    FreeImage();
  // Copied after Allocate, which resets the palette.
  fRGBPalette = source.fRGBPalette;
  fFull = source.fFull;
  fPaletteUsed = source.fPaletteUsed;
  fBlackValue = source.fBlackValue;
  fWhiteValue = source.fWhiteValue;
  fChannelOffset = source.fChannelOffset;
  fEnableChannelOffset = source.fEnableChannelOffset;
  fContrast = source.fContrast;
  // AlphaChannel creates the channel if needed, and Assign then overwrites it with the source's
  // channel.
  if (source.fAlphaChannel && !IsEmpty())
    AlphaChannel()->Assign(*source.fAlphaChannel);
  else
    RemoveAlphaChannel();
}

QImage TIVBitmap::ToQImage() const {
  if (IsEmpty() || fBits == nullptr) return QImage();
  QImage::Format qformat = QImage::Format_Invalid;
  QList<QRgb> table;
  switch (fPixelFormat) {
    case TIVPixelFormat::iv1g:
      qformat = QImage::Format_Mono;
      // Black for 0 and white for 1, matching the set-bit-is-white rule that CopyFromTBitmap
      // applies.
      table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
      break;
    case TIVPixelFormat::iv8p:
      qformat = QImage::Format_Indexed8;
      table.reserve(kPaletteSize);
      for (const TRGB& c : fRGBPalette) table.append(qRgb(c.r, c.g, c.b));
      while (table.size() < kPaletteSize) table.append(qRgb(0, 0, 0));
      break;
    case TIVPixelFormat::iv8g: qformat = QImage::Format_Grayscale8; break;
    case TIVPixelFormat::iv24RGB: qformat = QImage::Format_BGR888; break;
    case TIVPixelFormat::iv32RGB: qformat = QImage::Format_ARGB32; break;
    default: break;
  }

  if (qformat == QImage::Format_Invalid) {
    // Formats drawing cannot take as they are: converted pixel by pixel.
    QImage image(fWidth, fHeight, QImage::Format_RGB32);
    if (image.isNull()) return image;
    for (int32_t y = 0; y < fHeight; ++y) {
      const uint8_t* src = GetScanLine(y);
      auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int32_t x = 0; x < fWidth; ++x) dst[x] = ReadPixel(fPixelFormat, src, x, fRGBPalette);
    }
    return image;
  }

  QImage image;
  if (Aligned4(fBits, fRowLen) && fRowLen <= std::numeric_limits<qsizetype>::max()) {
    // Wraps fBits without copying, so the image is valid only while these rows live.
    image = QImage(fBits, fWidth, fHeight, static_cast<qsizetype>(fRowLen), qformat);
  } else {
    image = QImage(fWidth, fHeight, qformat);
    if (image.isNull()) return image;
    // Copies the shorter of the two row lengths, so neither row is overrun.
    const size_t bytes = static_cast<size_t>(std::min<int64_t>(fRowLen, image.bytesPerLine()));
    for (int32_t y = 0; y < fHeight; ++y) std::memcpy(image.scanLine(y), GetScanLine(y), bytes);
  }
  if (!table.isEmpty()) image.setColorTable(table);
  return image;
}

void TIVBitmapStorage::AdoptStorage(TIVBitmap& bitmap, std::unique_ptr<uint8_t[]> storage,
                                    uint8_t* rows) {
  // Replacing fStorage frees the old rows; rows must point into the new storage and hold
  // ImageSize() bytes at the current row length.
  bitmap.fStorage = std::move(storage);
  bitmap.fBits = rows;
  // New rows mean new content, so the stamp changes.
  bitmap.Touch();
}

}  // namespace iv
