/*
 * Feeds the decoder a filtered byte stream. Read hands out the 8-byte signature first, because
 * fPassLeft starts at 8. For each kept chunk it then hands out the length-and-type header held in
 * fHeader, followed by the data and CRC read straight from the file. NextKeptChunk seeks past
 * dropped chunks without reading them.
 */
#include "pngchunkfilter.h"

#include <algorithm>
#include <cstring>

namespace iv {
namespace {

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Critical chunks have an upper case first letter.
bool Kept(const uint8_t* type) {
  if (!std::all_of(type, type + 4, IsLetter)) return true;
  // Bit 0x20 of the first letter marks an ancillary chunk. Of the ancillary chunks, only tRNS is
  // kept.
  return (type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0;
}

}  // namespace

bool PngChunkFilter::Read(uint8_t* dest, size_t length) {
  while (length > 0) {
    size_t take = 0;
    if (fHeaderLeft > 0) {
      take = std::min(length, fHeaderLeft);
      std::memcpy(dest, fHeader + (sizeof fHeader - fHeaderLeft), take);
      fHeaderLeft -= take;
    } else if (fPassLeft > 0) {
      take = std::min(length, fPassLeft);
      if (std::fread(dest, 1, take, fFile) != take) return false;
      fPassLeft -= take;
    } else if (!NextKeptChunk()) {
      return false;
    }
    dest += take;
    length -= take;
  }
  return true;
}

bool PngChunkFilter::NextKeptChunk() {
  for (;;) {
    const size_t read = std::fread(fHeader, 1, sizeof fHeader, fFile);
    if (read != sizeof fHeader) {
      // The end counts as clean only when end of file comes with no header byte read. A partial
      // header or a read error does not count.
      fEndedBetweenChunks = read == 0 && std::feof(fFile);
      return false;
    }
    // The big-endian length plus the 4 CRC bytes is computed in 64 bits, so a length of 0xFFFFFFFF
    // does not wrap.
    const uint64_t dataAndCrc = (uint64_t{fHeader[0]} << 24 | uint64_t{fHeader[1]} << 16 |
                                 uint64_t{fHeader[2]} << 8 | fHeader[3]) + 4;
    if (Kept(fHeader + 4)) {
      fHeaderLeft = sizeof fHeader;
      fPassLeft = static_cast<size_t>(dataAndCrc);
      return true;
    }
    if (fseeko(fFile, static_cast<off_t>(dataAndCrc), SEEK_CUR) != 0) return false;
  }
}

}  // namespace iv
