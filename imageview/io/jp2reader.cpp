/*
 * Decodes JPEG 2000 files with OpenJPEG, which reads straight from the FILE through three
 * callbacks. ReadJpeg2000 first prices the tile grid from the size marker, then reads the header
 * and checks the whole decode against the memory cap before any sample is decoded. After decoding,
 * Jp2Layout decides from the component count and colour space how the components form gray,
 * colour, CMYK or YCC pixels and which one is alpha. ConvertImage then scales each component's
 * samples to 8 bits through ComponentSamples and writes them into the prepared bitmap. Any failure
 * before PrepareBitmap leaves the bitmap untouched.
 */
#include "jp2reader.h"

#include <openjpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "jp2sizemarker.h"
#include "picturelimits.h"
#include "readerbitmap.h"

namespace iv {
namespace {

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* file) {
  const size_t read = std::fread(buffer, 1, count, static_cast<FILE*>(file));
  // OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the stream, so a read that yields no byte, at end
  // of file or on error, is reported that way.
  return read > 0 ? read : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* file) {
  // Returns the full count on success and -1 on failure; fseeko works with 64-bit offsets.
  return fseeko(static_cast<FILE*>(file), count, SEEK_CUR) == 0 ? count : -1;
}

OPJ_BOOL SeekTo(OPJ_OFF_T position, void* file) {
  return fseeko(static_cast<FILE*>(file), position, SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

void Quiet(const char*, void*) {}

// These deleters let each unique_ptr free the stream, the codec or the image on every return path.
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// Keeping a component's width and height at or below 2^30 keeps 4 * w * h in LoadFitsCap within
// 2^62, so it cannot overflow int64_t.
constexpr int64_t kMaxComponentSide = int64_t{1} << 30;
// What the decoder holds for each tile from the header on: its coding
// parameters, and those of each component (a little less in OpenJPEG 2.5).
constexpr int64_t kBytesPerTile = int64_t{8} << 10;
constexpr int64_t kBytesPerTileComponent = int64_t{2} << 10;

// Bytes of the tiles' parameters, -1 past the cap or for no tile at all.
int64_t TileBytes(const Jp2SizeMarker& marker) {
  if (marker.tiles <= 0 || marker.components <= 0) return -1;
  const int64_t perTile = kBytesPerTile + marker.components * kBytesPerTileComponent;
  // Comparing tiles with the cap divided by perTile avoids forming an overflowing product; with 3
  // components, perTile is 8192 + 3 * 2048 = 14336 bytes.
  return marker.tiles <= MaxPictureBytes() / perTile ? marker.tiles * perTile : -1;
}

// The decoder keeps one 32-bit sample per component pixel, all held with
// the tiles' parameters and the finished picture (taken at its largest,
// colour with alpha) while it is converted.
bool LoadFitsCap(const opj_image_t& image, int64_t width, int64_t height, int64_t tileBytes) {
  // The finished picture is counted at 24 bits with alpha, the largest the layout can produce,
  // before the tile parameters are added.
  int64_t bytes = PictureBytes(width, height, 24, true);
  if (bytes < 0 || !WithinPictureCap(bytes += tileBytes)) return false;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
    const opj_image_comp_t& comp = image.comps[i];
    if (comp.w == 0 || comp.h == 0 || comp.w > kMaxComponentSide || comp.h > kMaxComponentSide)
      return false;
    // The cap is checked after each component, so the sum stops as soon as it passes the cap.
    bytes += int64_t{4} * comp.w * comp.h;
    if (!WithinPictureCap(bytes)) return false;
  }
  return true;
}

// 8-bit samples of one decoded component at picture coordinates;
// subsampled components are widened by repeating their samples.
class ComponentSamples {
 public:
  explicit ComponentSamples(const opj_image_comp_t& comp)
      : fComp(comp),
        fOffset(comp.sgnd ? int64_t{1} << (comp.prec - 1) : 0),
        fMax((int64_t{1} << comp.prec) - 1) {}

  uint8_t At(int32_t x, int32_t y) const {
    // Picture coordinates are divided by the component's subsampling step and held to its last
    // column or row; with dx 2, x 5 reads column 2.
    const OPJ_UINT32 cx = std::min<OPJ_UINT32>(static_cast<OPJ_UINT32>(x) / fComp.dx, fComp.w - 1);
    const OPJ_UINT32 cy = std::min<OPJ_UINT32>(static_cast<OPJ_UINT32>(y) / fComp.dy, fComp.h - 1);
    const int64_t value =
        std::clamp<int64_t>(fComp.data[size_t{cy} * fComp.w + cx] + fOffset, 0, fMax);
    // Rescales 0..fMax to 0..255 with rounding: prec 8 keeps a value as it is, while at prec 12,
    // 4095 gives 255 and 2048 gives (2048 * 255 + 2047) / 4095 = 128.
    return static_cast<uint8_t>((value * 255 + fMax / 2) / fMax);
  }

 private:
  const opj_image_comp_t& fComp;
  int64_t fOffset;
  int64_t fMax;
};

// Adding 0.5 before the truncating cast rounds to the nearest value within 0..255.
uint8_t Clamp8(double value) { return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0)); }

bool Usable(const opj_image_t& image) {
  if (image.numcomps == 0 || image.x1 <= image.x0 || image.y1 <= image.y0) return false;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
    const opj_image_comp_t& comp = image.comps[i];
    // A zero step would divide by zero in ComponentSamples::At, and prec from 1 to 31 keeps its
    // shifts within int64_t.
    if (comp.dx == 0 || comp.dy == 0 || comp.w == 0 || comp.h == 0 || comp.prec < 1 ||
        comp.prec > 31)
      return false;
  }
  return true;
}

// How the decoded components make up the picture.
struct Jp2Layout {
  bool gray = false;
  bool cmyk = false;
  bool ycc = false;
  int alphaIndex = -1;  // the component that is the alpha channel, if any

  explicit Jp2Layout(const opj_image_t& image) {
    const OPJ_UINT32 count = image.numcomps;
    // A component after the gray or colour ones is alpha: 2 components give alphaIndex 1, 4
    // without CMYK give 3, 5 with CMYK give 4, and 1 or 3 give none.
    gray = count <= 2;
    cmyk = image.color_space == OPJ_CLRSPC_CMYK && count >= 4;
    ycc = image.color_space == OPJ_CLRSPC_SYCC && count >= 3;
    const OPJ_UINT32 alpha = gray ? 1 : cmyk ? 4 : 3;
    if (count > alpha) alphaIndex = static_cast<int>(alpha);
  }
  TIVPixelFormat Format() const {
    // Only a single gray component stays 8-bit; gray with alpha is written as 24-bit colour with
    // three equal bytes.
    return gray && alphaIndex < 0 ? TIVPixelFormat::iv8g : TIVPixelFormat::iv24RGB;
  }
};

// Fills the prepared bitmap from the decoded components.
void ConvertImage(const opj_image_t& image, const Jp2Layout& layout, TIVBitmap& bitmap) {
  std::vector<ComponentSamples> comps;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) comps.emplace_back(image.comps[i]);
  const bool gray = layout.gray, cmyk = layout.cmyk, ycc = layout.ycc;
  TIVBitmap* alpha = layout.alphaIndex >= 0 ? bitmap.AlphaChannel() : nullptr;
  const int32_t width = bitmap.Width();
  // CMYK pixels are gathered in this row, four bytes each, and converted into the bitmap row once
  // the row is complete.
  std::vector<uint8_t> cmykRow(cmyk ? size_t{4} * width : 0);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.GetScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      if (gray && bitmap.PixelFormat() == TIVPixelFormat::iv8g) {
        row[x] = comps[0].At(x, y);
      } else if (gray) {
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = comps[0].At(x, y);
      } else if (cmyk) {
        for (int c = 0; c < 4; ++c) cmykRow[4 * x + c] = comps[c].At(x, y);
      } else if (ycc) {
        // Full-range YCbCr conversion: luma 128 with cb and cr at 128 gives 128, 128, 128.
        const double luma = comps[0].At(x, y);
        const double cb = comps[1].At(x, y) - 128.0, cr = comps[2].At(x, y) - 128.0;
        row[3 * x] = Clamp8(luma + 1.772 * cb);
        row[3 * x + 1] = Clamp8(luma - 0.344136 * cb - 0.714136 * cr);
        row[3 * x + 2] = Clamp8(luma + 1.402 * cr);
      } else {
        // Bytes go blue, green, red, the same order as the YCC branch, so component 0 lands in the
        // third byte.
        row[3 * x] = comps[2].At(x, y);
        row[3 * x + 1] = comps[1].At(x, y);
        row[3 * x + 2] = comps[0].At(x, y);
      }
      // The alpha channel is filled in the same pass, from the component Jp2Layout chose.
      if (alpha != nullptr) alpha->GetScanLine(y)[x] = comps[layout.alphaIndex].At(x, y);
    }
    if (cmyk) CmykRowToBgr(cmykRow.data(), row, width, false);
  }
}

}  // namespace

TPictureLoad ReadJpeg2000(FILE* file, int64_t fileSize, bool jp2Container, TIVBitmap& bitmap) {
  const TPictureLoad damaged = TPictureLoad::Failed(TPictureFailure::Damaged);
  const std::optional<Jp2SizeMarker> marker = ReadJp2SizeMarker(file, fileSize, jp2Container);
  const int64_t tileBytes = marker ? TileBytes(*marker) : -1;
  // A missing marker or a tile count over the cap counts as damaged data, not as TooLarge.
  if (tileBytes < 0) return damaged;
  // An input stream with a 64 KiB read buffer.
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(1 << 16, OPJ_TRUE));
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(
      opj_create_decompress(jp2Container ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!stream || !codec) return damaged;
  opj_stream_set_user_data(stream.get(), file, nullptr);
  // Tells OpenJPEG how many bytes the stream holds.
  opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(fileSize));
  opj_stream_set_read_function(stream.get(), ReadBytes);
  opj_stream_set_skip_function(stream.get(), SkipBytes);
  opj_stream_set_seek_function(stream.get(), SeekTo);
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);

  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return damaged;

  opj_image_t* header = nullptr;
  const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
  // The header image is owned before it is checked, so every return below frees it.
  std::unique_ptr<opj_image_t, ImageDeleter> image(header);
  if (!headerRead || !image || !Usable(*image)) return damaged;
  const int64_t width = int64_t{image->x1} - image->x0;
  const int64_t height = int64_t{image->y1} - image->y0;
  // The cap check uses only the header's sizes, before the decoder allocates any sample memory.
  if (!LoadFitsCap(*image, width, height, tileBytes)) return TPictureLoad::TooLarge(width, height);

  if (!opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get()) || !Usable(*image))
    return damaged;
  // ConvertImage reads every component's data, so a component without samples counts as damaged.
  for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
    if (image->comps[i].data == nullptr) return damaged;

  // A palette box may have changed the components: the layout follows the
  // decoded picture.
  const Jp2Layout layout(*image);
  if (!PrepareBitmap(bitmap, width, height, layout.Format(), layout.alphaIndex >= 0))
    return TPictureLoad::TooLarge(width, height);
  ConvertImage(*image, layout, bitmap);
  SyncAlphaFull(bitmap);
  return TPictureLoad::Loaded();
}

}  // namespace iv
