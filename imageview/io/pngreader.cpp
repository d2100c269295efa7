#include "pngreader.h"

#include <spng.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "linehandoff.h"
#include "pngchunkfilter.h"
#include "readerbitmap.h"

namespace iv {
namespace {

// The chunks that reach the decoder are small (palette, transparency):
// anything larger is refused rather than held.
constexpr size_t kChunkSizeLimit = size_t{64} << 10;
constexpr size_t kChunkCacheLimit = size_t{256} << 10;

// How the bitmap takes the pixels.
enum class PngLayout { Gray1, Gray8, Palette8, Bgr24, Bgra32 };

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

int ReadFiltered(spng_ctx*, void* filter, void* dest, size_t length) {
  return static_cast<PngChunkFilter*>(filter)->Read(static_cast<uint8_t*>(dest), length)
             ? 0
             : SPNG_IO_EOF;
}

// What the decoder delivers for a layout: its output format and the bytes
// of one sample (16-bit samples in host order).
struct Output {
  int format = SPNG_FMT_PNG;
  int flags = 0;
  int channels = 1;
  int bitDepth = 8;  // bits of one sample as delivered
};

struct Header {
  spng_ihdr ihdr{};
  bool transparency = false;
  PngLayout layout = PngLayout::Gray8;
  Output out;
};

bool ReadHeader(spng_ctx* ctx, Header& h) {
  if (spng_get_ihdr(ctx, &h.ihdr) != 0) return false;
  spng_trns trns{};
  const int trnsError = spng_get_trns(ctx, &trns);
  if (trnsError != 0 && trnsError != SPNG_ECHUNKAVAIL) return false;
  h.transparency = trnsError == 0;
  const int depth = h.ihdr.bit_depth;
  const bool wide = depth == 16;
  switch (h.ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
    case SPNG_COLOR_TYPE_INDEXED:
      if (!h.transparency) {
        const bool gray = h.ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE;
        h.layout = !gray ? PngLayout::Palette8 : depth == 1 ? PngLayout::Gray1 : PngLayout::Gray8;
        h.out = {SPNG_FMT_PNG, 0, 1, depth};
        return true;
      }
      break;
    case SPNG_COLOR_TYPE_TRUECOLOR:
      if (!h.transparency) {
        h.layout = PngLayout::Bgr24;
        h.out = {wide ? SPNG_FMT_PNG : SPNG_FMT_RGB8, 0, 3, depth};
        return true;
      }
      break;
    default:  // gray with alpha, colour with alpha
      break;
  }
  h.layout = PngLayout::Bgra32;
  h.out = {wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, 4, wide ? 16 : 8};
  return true;
}

TIVPixelFormat BitmapFormat(PngLayout layout) {
  switch (layout) {
    case PngLayout::Gray1:
      return TIVPixelFormat::iv1g;
    case PngLayout::Gray8:
      return TIVPixelFormat::iv8g;
    case PngLayout::Palette8:
      return TIVPixelFormat::iv8p;
    default:
      return TIVPixelFormat::iv24RGB;
  }
}

bool SetPalette(spng_ctx* ctx, TIVBitmap& bitmap) {
  spng_plte plte{};
  if (spng_get_plte(ctx, &plte) != 0) return false;
  const uint32_t count = plte.n_entries < 256 ? plte.n_entries : 256;
  std::vector<TRGB> palette(256);
  for (uint32_t i = 0; i < count; ++i)
    palette[i] = TRGB{plte.entries[i].blue, plte.entries[i].green, plte.entries[i].red};
  bitmap.SetPalette(std::move(palette));
  bitmap.fPaletteUsed = static_cast<int32_t>(count);
  return true;
}

// Where the pixels of one decoded scanline go: pixel j to column
// first + j * step of row y.
struct Placement {
  int32_t y;
  int32_t first;
  int32_t step;
  int32_t count;
};

// Sample j of a scanline of packed samples of `depth` bits (16-bit ones in
// host order), cut or scaled to 8 bits.
uint8_t Sample8(const uint8_t* line, int64_t j, int depth, bool scale) {
  if (depth == 16) {
    uint16_t v;
    std::memcpy(&v, line + 2 * j, 2);
    return static_cast<uint8_t>(v >> 8);
  }
  if (depth == 8) return line[j];
  const int64_t bit = j * depth;
  const unsigned max = (1u << depth) - 1;
  const unsigned v = (line[bit / 8] >> (8 - depth - bit % 8)) & max;
  return static_cast<uint8_t>(scale ? v * 255 / max : v);
}

// The common rows of 8-bit colour, in tight loops.
void RgbToBgr(const uint8_t* rgb, uint8_t* bgr, int32_t count) {
  for (int32_t i = 0; i < count; ++i, rgb += 3, bgr += 3) {
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
  }
}

void RgbaToBgrAndAlpha(const uint8_t* rgba, uint8_t* bgr, uint8_t* alpha, int32_t count) {
  for (int32_t i = 0; i < count; ++i, rgba += 4, bgr += 3) {
    bgr[0] = rgba[2];
    bgr[1] = rgba[1];
    bgr[2] = rgba[0];
    alpha[i] = rgba[3];
  }
}

// Puts one decoded scanline into the bitmap (and its alpha channel).
void PlaceScanline(const uint8_t* line, const Header& h, const Placement& p, TIVBitmap& bitmap) {
  uint8_t* row = bitmap.GetScanLine(p.y);
  const int depth = h.out.bitDepth;
  switch (h.layout) {
    case PngLayout::Gray1:
      if (p.step == 1) {
        std::memcpy(row, line, (static_cast<size_t>(p.count) + 7) / 8);
        return;
      }
      for (int32_t j = 0, x = p.first; j < p.count; ++j, x += p.step) {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
        row[x / 8] = Sample8(line, j, 1, false) ? row[x / 8] | mask : row[x / 8] & ~mask;
      }
      return;
    case PngLayout::Gray8:
    case PngLayout::Palette8: {
      const bool scale = h.layout == PngLayout::Gray8;
      if (p.step == 1 && depth == 8) {
        std::memcpy(row, line, static_cast<size_t>(p.count));
        return;
      }
      for (int32_t j = 0, x = p.first; j < p.count; ++j, x += p.step)
        row[x] = Sample8(line, j, depth, scale);
      return;
    }
    case PngLayout::Bgr24:
      if (p.step == 1 && depth == 8) {
        RgbToBgr(line, row, p.count);
        return;
      }
      for (int32_t j = 0, x = p.first; j < p.count; ++j, x += p.step) {
        row[3 * x] = Sample8(line, 3 * j + 2, depth, false);
        row[3 * x + 1] = Sample8(line, 3 * j + 1, depth, false);
        row[3 * x + 2] = Sample8(line, 3 * j, depth, false);
      }
      return;
    case PngLayout::Bgra32: {
      uint8_t* alpha = bitmap.AlphaChannel()->GetScanLine(p.y);
      if (p.step == 1 && depth == 8) {
        RgbaToBgrAndAlpha(line, row, alpha, p.count);
        return;
      }
      for (int32_t j = 0, x = p.first; j < p.count; ++j, x += p.step) {
        row[3 * x] = Sample8(line, 4 * j + 2, depth, false);
        row[3 * x + 1] = Sample8(line, 4 * j + 1, depth, false);
        row[3 * x + 2] = Sample8(line, 4 * j, depth, false);
        alpha[x] = Sample8(line, 4 * j + 3, depth, false);
      }
      return;
    }
  }
}

// Columns of the Adam7 passes: first column and step.
constexpr int32_t kPassFirst[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int32_t kPassStep[7] = {8, 8, 4, 4, 2, 2, 1};

// Decodes every scanline into the bitmap; rowsDone counts the rows complete
// so far (pictures that are not interlaced). The lines are put into the
// bitmap on a thread of their own while the next ones are decoded.
bool ReadRows(spng_ctx* ctx, const PngChunkFilter& filter, const Header& h, TIVBitmap& bitmap,
              int32_t& rowsDone) {
  if (spng_decode_image(ctx, nullptr, 0, h.out.format, h.out.flags | SPNG_DECODE_PROGRESSIVE) != 0)
    return false;
  const int64_t width = h.ihdr.width;
  const size_t lineBytes = static_cast<size_t>((width * h.out.channels * h.out.bitDepth + 7) / 8);
  const bool interlaced = h.ihdr.interlace_method == SPNG_INTERLACE_ADAM7;
  TLineHandOff<Placement> placing(lineBytes, [&](const uint8_t* line, const Placement& p) {
    PlaceScanline(line, h, p, bitmap);
    if (!interlaced) rowsDone = p.y + 1;
  });
  int error = 0;
  do {
    spng_row_info info{};
    if ((error = spng_get_row_info(ctx, &info)) != 0) break;
    uint8_t* line = placing.Line();
    error = spng_decode_scanline(ctx, line, lineBytes);
    if (error != 0 && error != SPNG_EOI) break;
    const int pass = interlaced ? info.pass : 6;
    const int32_t first = kPassFirst[pass], step = kPassStep[pass];
    const int32_t count = static_cast<int32_t>((width - first + step - 1) / step);
    placing.Hand({static_cast<int32_t>(info.row_num), first, step, count});
  } while (error == 0);
  placing.Finish();
  // The rest of the image data and its checksums, as far as the end chunk;
  // a file that stops cleanly after its image data still counts as whole.
  return error == SPNG_EOI && (spng_decode_chunks(ctx) == 0 || filter.EndedBetweenChunks());
}

}  // namespace

TPictureLoad ReadPng(FILE* file, TIVBitmap& bitmap) {
  const TPictureLoad damaged = TPictureLoad::Failed(TPictureFailure::Damaged);
  // The image data's Adler-32 is not computed: on a large picture it takes
  // as long as inflating itself, and every image data chunk's CRC-32 (a
  // mismatch is an error) already covers the same bytes as stored.
  Context ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
  if (!ctx) return damaged;
  PngChunkFilter filter(file);
  if (spng_set_png_stream(ctx.get(), ReadFiltered, &filter) != 0 ||
      spng_set_chunk_limits(ctx.get(), kChunkSizeLimit, kChunkCacheLimit) != 0 ||
      spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD) != 0)
    return damaged;
  Header h;
  if (!ReadHeader(ctx.get(), h)) return damaged;

  const bool withAlpha = h.layout == PngLayout::Bgra32;
  if (!PrepareBitmap(bitmap, h.ihdr.width, h.ihdr.height, BitmapFormat(h.layout), withAlpha))
    return TPictureLoad::TooLarge(h.ihdr.width, h.ihdr.height);
  int32_t rowsDone = 0;
  if ((h.layout == PngLayout::Palette8 && !SetPalette(ctx.get(), bitmap)) ||
      !ReadRows(ctx.get(), filter, h, bitmap, rowsDone)) {
    ClearRowsFrom(bitmap, rowsDone);
    return damaged;
  }
  SyncAlphaFull(bitmap);
  return TPictureLoad::Loaded();
}

}  // namespace iv
