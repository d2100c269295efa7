/*
 * Finds the size marker of a JPEG 2000 codestream with plain fseeko and fread, first walking the
 * JP2 boxes when the file is a container. ReadMarker takes the image and tile grid from the marker
 * and counts tiles along each side with Tiles. ReadJp2SizeMarker then rewinds the file so that the
 * decoder starts at byte 0.
 */
#include "jp2sizemarker.h"

#include <cstring>

namespace iv {
namespace {

// Boxes looked at before the codestream box; real files have a handful.
constexpr int kMaxBoxes = 64;

uint64_t BigEndian(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  // The bytes 0x01 0x02 give 0x0102.
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

bool ReadAt(FILE* file, int64_t offset, uint8_t* dest, size_t length) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(dest, 1, length, file) == length;
}

// Offset of the codestream inside the JP2 boxes.
std::optional<int64_t> CodestreamOffset(FILE* file, int64_t fileSize) {
  int64_t at = 0;
  for (int box = 0; box < kMaxBoxes && at < fileSize; ++box) {
    uint8_t header[16];
    if (!ReadAt(file, at, header, 8)) return std::nullopt;
    uint64_t length = BigEndian(header, 4);
    int64_t headerBytes = 8;
    // A length of 1 means an 8-byte length follows the box type.
    if (length == 1) {
      if (!ReadAt(file, at + 8, header + 8, 8)) return std::nullopt;
      length = BigEndian(header + 8, 8);
      headerBytes = 16;
    }
    // The codestream box is accepted before its length is checked, so a jp2c box of length 0,
    // which runs to the end of the file, is taken.
    if (std::memcmp(header + 4, "jp2c", 4) == 0) return at + headerBytes;
    // Any other box must cover its own header and end within the file, or the walk stops.
    if (length == 0 || length < static_cast<uint64_t>(headerBytes) ||
        length > static_cast<uint64_t>(fileSize - at))
      return std::nullopt;
    at += static_cast<int64_t>(length);
  }
  return std::nullopt;
}

// Tiles along one side, at most 2^31 (so that a product stays exact).
int64_t Tiles(uint64_t size, uint64_t tileOffset, uint64_t tileSize) {
  if (tileSize == 0 || size <= tileOffset) return 0;
  // Ceiling division: 1000 pixels with a tile size of 256 and offset 0 give 4 tiles.
  const uint64_t tiles = (size - tileOffset + tileSize - 1) / tileSize;
  return static_cast<int64_t>(tiles < (uint64_t{1} << 31) ? tiles : uint64_t{1} << 31);
}

std::optional<Jp2SizeMarker> ReadMarker(FILE* file, int64_t fileSize, bool jp2Container) {
  const std::optional<int64_t> start = jp2Container ? CodestreamOffset(file, fileSize) : 0;
  // SOC, then SIZ: length, capabilities, the image and tile grid, Csiz.
  uint8_t m[42];
  // Bytes 0–1 must be SOC and bytes 2–3 SIZ; a file too short for all 42 bytes fails the read.
  if (!start || !ReadAt(file, *start, m, sizeof m) || BigEndian(m, 2) != 0xFF4F ||
      BigEndian(m + 2, 2) != 0xFF51)
    return std::nullopt;
  // Xsiz is at offset 8, XTsiz at 24 and XTOsiz at 32; the Y fields sit 4 bytes after each, and
  // Csiz is at 40.
  const int64_t across = Tiles(BigEndian(m + 8, 4), BigEndian(m + 32, 4), BigEndian(m + 24, 4));
  const int64_t down = Tiles(BigEndian(m + 12, 4), BigEndian(m + 36, 4), BigEndian(m + 28, 4));
  return Jp2SizeMarker{across * down, static_cast<int64_t>(BigEndian(m + 40, 2))};
}

}  // namespace

std::optional<Jp2SizeMarker> ReadJp2SizeMarker(FILE* file, int64_t fileSize, bool jp2Container) {
  std::optional<Jp2SizeMarker> marker = ReadMarker(file, fileSize, jp2Container);
  // The file is rewound whether or not a marker was found; a failed rewind gives nothing.
  if (fseeko(file, 0, SEEK_SET) != 0) return std::nullopt;
  return marker;
}

}  // namespace iv
