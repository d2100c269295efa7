#pragma once
// zlib streams (RFC 1950) of the layer data: a compressor that deflates
// large inputs on several threads into one ordinary zlib stream, and the
// two ways of reading one back (all at once, or piece by piece).

#include "fields.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <zlib.h>

namespace vs {

using ByteParts = std::vector<std::span<const uint8_t>>;

// Takes consecutive chunks of a zlib stream, in order.
using ChunkSink = std::function<void(std::span<const uint8_t>)>;

// One zlib stream of `parts` laid end to end, at zlib's default level,
// handed to `sink` in consecutive chunks (header first, checksum last) as
// it is made. The input is deflated in pieces of 512 KiB on several
// threads; each piece refers to nothing before it and every piece but the
// last ends in a full flush, so the pieces join into a single standard
// stream that any zlib reads, and that InflatePieces can inflate piece by
// piece on several threads. A piece goes to the sink (on any of the
// threads, one at a time) once every piece before it has: only the pieces
// done ahead of it are held meanwhile. An exception from the sink stops
// the compression and is passed on.
void ZlibCompress(const ByteParts& parts, const ChunkSink& sink);

// The most bytes that `compressedSize` bytes of zlib data can inflate to.
int64_t InflatedSizeBound(int64_t compressedSize);

// Inflates a stream laid out as ZlibCompress lays it out, holding exactly
// out.size() bytes, on several threads, each piece into its own place in
// `out`; empty stored blocks after a piece's flush marker belong to that
// piece. True only when every piece inflates to its full length, the last
// one ends the stream exactly, and the Adler-32 of the whole matches; false
// for every other stream (also a valid one written otherwise), whose bytes
// in `out` are then undefined.
bool InflatePieces(std::span<const uint8_t> in, std::span<uint8_t> out);

enum class InflateResult { Complete, TooLong, Failed };
// Inflates the whole zlib stream `in` into `out`: on several threads when
// InflatePieces can, else in one go. Complete: the stream ended within
// `out`, `*produced` tells how much it filled. TooLong: it holds more than
// `out` takes. Failed: it is not a valid zlib stream (for example it ends
// early or its checksum is wrong).
InflateResult InflateAll(std::span<const uint8_t> in, std::span<uint8_t> out, int64_t* produced);

// Inflates zlib data as far as it is read, straight into the reader's
// buffers. Corrupt data raise the picture damage message; the end of the
// data (or of the input) ends the source; bytes after the stream's end are
// ignored.
class InflateSource : public ByteSource {
 public:
  InflateSource(const uint8_t* data, int64_t size);
  ~InflateSource() override;
  InflateSource(const InflateSource&) = delete;
  InflateSource& operator=(const InflateSource&) = delete;

  int64_t ReadSome(void* buffer, int64_t count) override;
  int64_t Bound() override;

 private:
  z_stream fZ{};
  bool fEnded = false;
};

}  // namespace vs
