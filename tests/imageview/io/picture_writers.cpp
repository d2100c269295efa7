/*
 * Encodes fixture pixels into PNG, JPEG and JPEG 2000 files by driving libpng, libjpeg and
 * OpenJPEG directly, and builds raw PNG chunks to splice into existing PNG bytes. Each writer
 * opens its output and fills the codec's structures from a fixture whose rows hold samples in file
 * order. WritePng and WriteJpeg2000 return false when the output cannot be opened or the encoder
 * reports a failure; WriteJpeg returns false only when the file cannot be opened.
 */
#include "picture_writers.h"

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <zlib.h>

#include <QFile>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>
#include <memory>

namespace iv::test {
namespace {

struct FileCloser {
  // unique_ptr calls the deleter only for a non-null FILE, so a failed fopen needs no check here.
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr OpenForWriting(const QString& path) {
  return FilePtr(std::fopen(QFile::encodeName(path).constData(), "wb"));
}

bool WritePngRows(png_structp png, png_infop info, FILE* file, const PngFixture* fixture) {
  // libpng jumps back here on any error; keeping setjmp in this helper lets WritePng still destroy
  // the structures and close the file after a failure.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, fixture->width, fixture->height, fixture->bitDepth, fixture->colorType,
               fixture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!fixture->palette.empty()) {
    png_color entries[256];
    // Three bytes per entry: a 12-byte palette gives 4 entries.
    const int count = static_cast<int>(fixture->palette.size() / 3);
    for (int i = 0; i < count; ++i)
      entries[i] = {fixture->palette[3 * i], fixture->palette[3 * i + 1],
                    fixture->palette[3 * i + 2]};
    png_set_PLTE(png, info, entries, count);
  }
  if (!fixture->transparent.empty())
    png_set_tRNS(png, info, fixture->transparent.data(),
                 static_cast<int>(fixture->transparent.size()), nullptr);
  if (!fixture->transparentColour.empty()) {
    const std::vector<uint16_t>& c = fixture->transparentColour;
    png_color_16 colour{};
    // gray is always filled from the first value; with three values red, green and blue are set as
    // well, and libpng writes whichever ones the colour type uses.
    colour.gray = c[0];
    if (c.size() == 3) {
      colour.red = c[0];
      colour.green = c[1];
      colour.blue = c[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  // With Adam7 this returns 7, and each pass is handed every full row while libpng picks out that
  // pass's pixels; without interlacing it returns 1.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < fixture->height; ++y) png_write_row(png, fixture->rows[y].data());
  // Writes the closing IEND chunk.
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const QString& path, const PngFixture& fixture) {
  FilePtr file = OpenForWriting(path);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool ok = WritePngRows(png, info, file.get(), &fixture);
  // Also frees info; the FILE closes when file goes out of scope.
  png_destroy_write_struct(&png, &info);
  return ok;
}

bool WriteJpeg(const QString& path, const JpegFixture& fixture) {
  FilePtr file = OpenForWriting(path);
  if (!file) return false;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.get());
  info.image_width = fixture.width;
  info.image_height = fixture.height;
  info.input_components = fixture.components;
  // 1 component means gray, 4 means CMYK and any other count means RGB; jpeg_set_defaults then
  // derives the stored colour space from this.
  info.in_color_space = fixture.components == 1   ? JCS_GRAYSCALE
                        : fixture.components == 4 ? JCS_CMYK
                                                  : JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 100 and 1 x 1 sampling on every component keep the colour at full resolution, so flat
  // areas come back close to what was written.
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < info.num_components; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  // This comes after jpeg_set_defaults, which sets up the scans again.
  if (fixture.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < fixture.height; ++y) {
    // Each row holds components bytes per pixel; one row is written per call.
    JSAMPROW row = const_cast<JSAMPLE*>(fixture.rows[y].data());
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool WriteJpeg2000(const QString& path, const Jpeg2000Fixture& fixture) {
  // Every component is 8-bit unsigned at full size, with no subsampling.
  std::vector<opj_image_cmptparm_t> parms(fixture.components);
  for (auto& p : parms) {
    p = {};
    p.dx = p.dy = 1;
    p.w = fixture.width;
    p.h = fixture.height;
    p.prec = 8;
    p.sgnd = 0;
  }
  // One or two components (gray, or gray + alpha) are gray; three or four are sRGB.
  const OPJ_COLOR_SPACE space = fixture.components <= 2 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB;
  opj_image_t* image = opj_image_create(fixture.components, parms.data(), space);
  if (image == nullptr) return false;
  // The image area on the reference grid runs from 0,0 to width x height.
  image->x1 = fixture.width;
  image->y1 = fixture.height;
  // De-interleaves the samples: sample c of pixel x is byte x * components + c, so with 3
  // components the green of pixel 2 is byte 7.
  for (int c = 0; c < fixture.components; ++c)
    for (int y = 0; y < fixture.height; ++y)
      for (int x = 0; x < fixture.width; ++x)
        image->comps[c].data[y * fixture.width + x] = fixture.rows[y][x * fixture.components + c];
  // With 2 or 4 components, the last one is marked as alpha.
  if (fixture.components == 2 || fixture.components == 4)
    image->comps[fixture.components - 1].alpha = 1;

  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  // With three resolution levels, the smallest level of a 16-pixel side is 16 / 2^2 = 4 pixels.
  parameters.numresolution = 3;
  // The multiple component transform is used only when there are at least three components.
  parameters.tcp_mct = fixture.components >= 3 ? 1 : 0;

  // jp2Container picks the JP2 file format; otherwise a bare J2K codestream is written.
  opj_codec_t* codec = opj_create_compress(fixture.jp2Container ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  // OPJ_FALSE opens the file stream for writing.
  opj_stream_t* stream =
      opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_FALSE);
  // Each encoder step runs only after the one before it succeeds; the cleanup below runs either
  // way.
  const bool ok = codec && stream && opj_setup_encoder(codec, &parameters, image) &&
                  opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  if (stream) opj_stream_destroy(stream);
  if (codec) opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk(4, 0);
  // The length counts the data only, not the type or the CRC.
  qToBigEndian<quint32>(quint32(data.size()), chunk.data());
  const QByteArray body = QByteArray(type) + data;
  chunk += body;
  QByteArray crc(4, 0);
  // The CRC covers type and data: an empty IEND chunk is 4 length bytes, 4 type bytes and 4 CRC
  // bytes, 12 in all.
  qToBigEndian<quint32>(
      quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
      crc.data());
  return chunk + crc;
}

QByteArray WithChunksAfterHeader(const QByteArray& png, const QByteArray& chunks) {
  // 8 signature bytes plus IHDR's 4 length, 4 type, 13 data and 4 CRC bytes make 33, the offset of
  // the chunk after IHDR.
  constexpr qsizetype kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature and IHDR
  return png.left(kAfterHeader) + chunks + png.mid(kAfterHeader);
}

}  // namespace iv::test
