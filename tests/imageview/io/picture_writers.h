#pragma once
// Writers of small picture files for the loader's tests, through the
// codecs' own encoders so that every layout a file can have is reachable.

#include "tests/common/filebytes.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace iv::test {

using Rows = std::vector<std::vector<uint8_t>>;

struct PngFixture {
  int width = 0;
  int height = 0;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  Rows rows;                         // packed as the file stores them
  std::vector<uint8_t> palette;      // r, g, b per entry
  std::vector<uint8_t> transparent;  // tRNS: alpha per palette entry
  std::vector<uint16_t> transparentColour;  // tRNS: the gray level, or r, g, b
};
bool WritePng(const QString& path, const PngFixture& fixture);

struct JpegFixture {
  int width = 0;
  int height = 0;
  int components = 3;  // 1 gray, 3 RGB, 4 CMYK (stored inverted, as Adobe's programs do)
  Rows rows;           // components bytes per pixel
  bool progressive = false;
};
bool WriteJpeg(const QString& path, const JpegFixture& fixture);

struct Jpeg2000Fixture {
  int width = 0;
  int height = 0;
  int components = 3;  // 1 gray, 2 gray + alpha, 3 RGB, 4 RGB + alpha
  Rows rows;           // components bytes per pixel, interleaved
  bool jp2Container = true;
};
// Lossless, so that every sample comes back as written.
bool WriteJpeg2000(const QString& path, const Jpeg2000Fixture& fixture);

// One PNG chunk (length, type, data, CRC), and a PNG's bytes with chunks
// inserted right after its header chunk.
QByteArray PngChunk(const char* type, const QByteArray& data);
QByteArray WithChunksAfterHeader(const QByteArray& png, const QByteArray& chunks);

// The files the pictures are written to, read and written whole.
using qvtest::ReadBytes;
using qvtest::WriteBytes;

}  // namespace iv::test
