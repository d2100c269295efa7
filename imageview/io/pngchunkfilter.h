#pragma once
// The bytes of a PNG file as the decoder gets them: the signature, the
// critical chunks and the transparency chunk, in file order. Every other
// ancillary chunk (text, profiles, gamma, unknown ones, ...) is skipped
// unread, so that a chunk claiming gigabytes costs nothing. A chunk whose
// type is not four letters is passed on for the decoder to refuse.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace iv {

class PngChunkFilter {
 public:
  explicit PngChunkFilter(FILE* file) : fFile(file) {}

  // Fills dest with the next length bytes; false at the end of the file or
  // on a read error.
  bool Read(uint8_t* dest, size_t length);
  // True once the file has ended cleanly between two chunks.
  bool EndedBetweenChunks() const { return fEndedBetweenChunks; }

 private:
  bool NextKeptChunk();

  FILE* fFile;
  size_t fPassLeft = 8;  // bytes still passed on unchanged: signature, then chunk
  uint8_t fHeader[8] = {};
  size_t fHeaderLeft = 0;  // bytes of fHeader not yet handed out
  bool fEndedBetweenChunks = false;
};

}  // namespace iv
