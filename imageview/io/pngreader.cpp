#include "pngreader.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "readerbitmap.h"

namespace iv {
namespace {

// How the rows arrive from libpng after its transformations.
enum class PngLayout { Gray1, Gray8, Palette8, Bgr24, Bgra32 };

// Plain data shared between the decoding steps; each step sets its own
// jump target, and no object with a destructor lives in its frame.
struct PngDecoder {
  png_structp png;
  png_infop info;
  png_uint_32 width;
  png_uint_32 height;
  PngLayout layout;
  int passes;
  int paletteCount;
  png_color palette[256];
  int32_t rowsDone;  // rows complete so far (single-pass pictures)
};

// libpng's error callback must not return: it jumps back to the step
// under way. Warnings are not shown.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

png_size_t RowBytes(PngLayout layout, png_uint_32 width) {
  switch (layout) {
    case PngLayout::Gray1:
      return (width + 7) / 8;
    case PngLayout::Gray8:
    case PngLayout::Palette8:
      return width;
    case PngLayout::Bgr24:
      return png_size_t{3} * width;
    case PngLayout::Bgra32:
      return png_size_t{4} * width;
  }
  return 0;
}

// Reads the header, sets the transformations that give one of our layouts
// and checks the row size libpng then announces.
bool ReadHeader(PngDecoder* d, FILE* file) {
  if (setjmp(png_jmpbuf(d->png))) return false;
  png_init_io(d->png, file);
  // Sizes are checked against our own memory cap instead.
  png_set_user_limits(d->png, 0x7fffffff, 0x7fffffff);
  png_read_info(d->png, d->info);
  int bitDepth = 0, colorType = 0;
  png_get_IHDR(d->png, d->info, &d->width, &d->height, &bitDepth, &colorType, nullptr, nullptr,
               nullptr);
  const bool transparentEntry = png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;
  if (bitDepth == 16) png_set_strip_16(d->png);
  switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      if (transparentEntry) {
        png_set_palette_to_rgb(d->png);
        png_set_tRNS_to_alpha(d->png);
        d->layout = PngLayout::Bgra32;
      } else {
        png_set_packing(d->png);
        png_colorp entries = nullptr;
        if (png_get_PLTE(d->png, d->info, &entries, &d->paletteCount) != 0)
          for (int i = 0; i < d->paletteCount && i < 256; ++i) d->palette[i] = entries[i];
        d->layout = PngLayout::Palette8;
      }
      break;
    case PNG_COLOR_TYPE_GRAY:
      if (transparentEntry) {
        png_set_expand_gray_1_2_4_to_8(d->png);
        png_set_tRNS_to_alpha(d->png);
        png_set_gray_to_rgb(d->png);
        d->layout = PngLayout::Bgra32;
      } else if (bitDepth == 1) {
        d->layout = PngLayout::Gray1;
      } else {
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(d->png);
        d->layout = PngLayout::Gray8;
      }
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(d->png);
      d->layout = PngLayout::Bgra32;
      break;
    case PNG_COLOR_TYPE_RGB:
      if (transparentEntry) png_set_tRNS_to_alpha(d->png);
      d->layout = transparentEntry ? PngLayout::Bgra32 : PngLayout::Bgr24;
      break;
    default:  // PNG_COLOR_TYPE_RGB_ALPHA
      d->layout = PngLayout::Bgra32;
      break;
  }
  png_set_bgr(d->png);
  d->passes = png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);
  return png_get_rowbytes(d->png, d->info) == RowBytes(d->layout, d->width);
}

// Reads every pass of every row into the bitmap. Pixels with alpha arrive
// through bgraRow and are split into the picture and its alpha channel; a
// later pass of an interlaced picture first gets back what the earlier
// passes left in the row.
bool ReadRows(PngDecoder* d, TIVBitmap* bitmap, png_bytep bgraRow) {
  if (setjmp(png_jmpbuf(d->png))) return false;
  TIVBitmap* alpha = bgraRow != nullptr ? bitmap->AlphaChannel() : nullptr;
  const int32_t width = bitmap->Width();
  for (int pass = 0; pass < d->passes; ++pass) {
    for (int32_t y = 0; y < bitmap->Height(); ++y) {
      if (alpha == nullptr) {
        png_read_row(d->png, bitmap->GetScanLine(y), nullptr);
      } else {
        if (pass > 0) JoinBgraRow(bitmap->GetScanLine(y), alpha->GetScanLine(y), bgraRow, width);
        png_read_row(d->png, bgraRow, nullptr);
        SplitBgraRow(bgraRow, bitmap->GetScanLine(y), alpha->GetScanLine(y), width);
      }
      if (d->passes == 1) d->rowsDone = y + 1;
    }
  }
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

struct PngReadStructs {
  PngDecoder d{};
  ~PngReadStructs() { png_destroy_read_struct(&d.png, &d.info, nullptr); }
};

}  // namespace

bool ReadPng(FILE* file, TIVBitmap& bitmap) {
  PngReadStructs structs;
  PngDecoder& d = structs.d;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (d.png == nullptr) return false;
  d.info = png_create_info_struct(d.png);
  if (d.info == nullptr || !ReadHeader(&d, file)) return false;

  const bool withAlpha = d.layout == PngLayout::Bgra32;
  if (!PrepareBitmap(bitmap, d.width, d.height, BitmapFormat(d.layout), withAlpha)) return false;
  if (d.layout == PngLayout::Palette8) {
    std::vector<TRGB> palette(256);
    for (int i = 0; i < d.paletteCount && i < 256; ++i)
      palette[i] = TRGB{d.palette[i].blue, d.palette[i].green, d.palette[i].red};
    bitmap.SetPalette(std::move(palette));
    bitmap.fPaletteUsed = d.paletteCount;
  }
  std::vector<png_byte> bgraRow(withAlpha ? RowBytes(d.layout, d.width) : 0);
  if (!ReadRows(&d, &bitmap, withAlpha ? bgraRow.data() : nullptr)) {
    ClearRowsFrom(bitmap, d.rowsDone);
    return false;
  }
  SyncAlphaFull(bitmap);
  return true;
}

}  // namespace iv
