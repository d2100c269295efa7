#include "jpegreader.h"

#include <csetjmp>
#include <cstdint>
#include <vector>

#include "picturelimits.h"
#include "readerbitmap.h"

// clang-format off: jerror.h needs jpeglib.h before it.
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

namespace iv {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the setjmp of the decoding step under way.
// Everything a decoding step touches between its setjmp and a jump is plain
// data; no object with a destructor lives in those frames.
struct JpegErrors {
  jpeg_error_mgr pub;  // first member: libjpeg sees only this part
  std::jmp_buf jump;
  bool endedEarly;
};

struct JpegDecoder {
  jpeg_decompress_struct info;
  JpegErrors errors;
  bool cmyk;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings are not shown; a file that ends before its last row is noted.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
    reinterpret_cast<JpegErrors*>(info->err)->endedEarly = true;
}

void OutputMessage(j_common_ptr) {}

// Opens the decoder on the file and reads the header; chooses the output
// colour space.
bool ReadHeader(JpegDecoder* d, FILE* file) {
  if (setjmp(d->errors.jump)) return false;
  jpeg_create_decompress(&d->info);
  jpeg_stdio_src(&d->info, file);
  jpeg_read_header(&d->info, TRUE);
  switch (d->info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      d->info.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      d->info.out_color_space = JCS_CMYK;
      d->cmyk = true;
      break;
    default:
      d->info.out_color_space = JCS_EXT_BGR;
      break;
  }
  jpeg_calc_output_dimensions(&d->info);
  return true;
}

// The decoder's own buffers (a progressive picture keeps every
// coefficient) get what the cap leaves beside the finished picture; a
// picture that needs more is refused.
bool LimitDecoderMemory(JpegDecoder* d, int64_t pictureBytes) {
  const int64_t left = MaxPictureBytes() - pictureBytes;
  if (pictureBytes < 0 || left <= 0) return false;
  d->info.mem->max_memory_to_use = static_cast<long>(left);
  return true;
}

// Decodes every row into the bitmap (CMYK rows through cmykRow).
bool ReadRows(JpegDecoder* d, TIVBitmap* bitmap, JSAMPLE* cmykRow) {
  if (setjmp(d->errors.jump)) return false;
  jpeg_start_decompress(&d->info);
  constexpr int kBatch = 8;
  JSAMPROW rows[kBatch];
  while (d->info.output_scanline < d->info.output_height) {
    const JDIMENSION first = d->info.output_scanline;
    if (d->cmyk) {
      rows[0] = cmykRow;
      if (jpeg_read_scanlines(&d->info, rows, 1) == 1)
        CmykRowToBgr(cmykRow, bitmap->GetScanLine(static_cast<int32_t>(first)), bitmap->Width(),
                     d->info.saw_Adobe_marker);
      continue;
    }
    JDIMENSION count = d->info.output_height - first;
    if (count > kBatch) count = kBatch;
    for (JDIMENSION i = 0; i < count; ++i)
      rows[i] = bitmap->GetScanLine(static_cast<int32_t>(first + i));
    jpeg_read_scanlines(&d->info, rows, count);
  }
  jpeg_finish_decompress(&d->info);
  return true;
}

bool OutOfMemory(int messageCode) {
  return messageCode == JERR_OUT_OF_MEMORY || messageCode == JERR_NO_BACKING_STORE;
}

TIVPixelFormat OutputFormat(const jpeg_decompress_struct& info) {
  return info.out_color_space == JCS_GRAYSCALE ? TIVPixelFormat::iv8g : TIVPixelFormat::iv24RGB;
}

int ExpectedComponents(const jpeg_decompress_struct& info) {
  switch (info.out_color_space) {
    case JCS_GRAYSCALE:
      return 1;
    case JCS_CMYK:
      return 4;
    default:
      return 3;
  }
}

}  // namespace

TPictureLoad ReadJpeg(FILE* file, TIVBitmap& bitmap) {
  JpegDecoder d{};
  d.info.err = jpeg_std_error(&d.errors.pub);
  d.errors.pub.error_exit = ErrorExit;
  d.errors.pub.emit_message = EmitMessage;
  d.errors.pub.output_message = OutputMessage;

  TPictureLoad result = TPictureLoad::Failed(TPictureFailure::Damaged);
  if (ReadHeader(&d, file) && d.info.output_components == ExpectedComponents(d.info)) {
    const TIVPixelFormat format = OutputFormat(d.info);
    const JDIMENSION width = d.info.output_width, height = d.info.output_height;
    if (!LimitDecoderMemory(&d, PictureBytes(width, height, BitsPerPixel(format), false)) ||
        !PrepareBitmap(bitmap, width, height, format, false)) {
      result = TPictureLoad::TooLarge(width, height);
    } else {
      std::vector<JSAMPLE> cmykRow(d.cmyk ? size_t{4} * width : 0);
      if (ReadRows(&d, &bitmap, cmykRow.data()) && !d.errors.endedEarly) {
        result = TPictureLoad::Loaded();
      } else {
        ClearRowsFrom(bitmap, static_cast<int32_t>(d.info.output_scanline));
        // The decoder's buffers (a progressive picture's coefficients) did
        // not fit in what the cap left it.
        if (OutOfMemory(d.errors.pub.msg_code)) result = TPictureLoad::TooLarge(width, height);
      }
    }
  }
  jpeg_destroy_decompress(&d.info);
  return result;
}

}  // namespace iv
