/*
 * Byte sources and the field reader and writer on them: FieldReader loops over a ByteSource until
 * each field is whole, and raises its damage message if the source ends first.
 */
#include "fields.h"

#include "support/errors.h"

#include <algorithm>
#include <cstring>

namespace vs {

// ---- StreamSource -------------------------------------------------------------

StreamSource::StreamSource(TStream& stream, int64_t limit) : fStream(stream), fLimit(limit) {}

int64_t StreamSource::ReadSome(void* buffer, int64_t count) {
  // A negative limit means no limit; a limit of 10 with a count of 64 reads 10.
  if (fLimit >= 0) count = std::min(count, fLimit);
  if (count <= 0) return 0;
  const int64_t n = fStream.Read(buffer, count);
  // Only bytes actually moved count down the limit; a negative result is passed on as 0, which
  // ends the reader's loop.
  if (fLimit >= 0 && n > 0) fLimit -= n;
  return std::max<int64_t>(n, 0);
}

int64_t StreamSource::Bound() {
  const int64_t left = fStream.Remaining();
  return fLimit >= 0 ? std::min(left, fLimit) : left;
}

// ---- SpanSource -----------------------------------------------------------------

int64_t SpanSource::ReadSome(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(count, 0, fLeft);
  if (n > 0) std::memcpy(buffer, fData, static_cast<size_t>(n));
  fData += n;
  fLeft -= n;
  return n;
}

// ---- FieldReader ----------------------------------------------------------------

int64_t FieldReader::Some(void* buffer, int64_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t n = fSource.ReadSome(bytes + done, count - done);
    // A source that yields 0 has no more data.
    if (n <= 0) break;
    done += n;
  }
  return done;
}

void FieldReader::Bytes(void* buffer, int64_t count) {
  if (count < 0 || Some(buffer, count) != count) Damaged();
}

void FieldReader::Require(int64_t count) {
  // Lets callers reject a declared count before any memory is sized from it.
  if (count < 0 || count > fSource.Bound()) Damaged();
}

void FieldReader::Damaged() const { throw vok::EReadError(fDamaged); }

// ---- FieldWriter ------------------------------------------------------------------

void FieldWriter::Zeros(int64_t count) {
  // One shared zero block is written in pieces of at most 64 KiB.
  static constexpr uint8_t kZeros[65536] = {};
  while (count > 0) {
    const int64_t n = std::min<int64_t>(count, sizeof kZeros);
    fStream.WriteBuffer(kZeros, n);
    count -= n;
  }
}

void FieldWriter::Position(int64_t position) {
  // Low half first: position 0x100000002 writes 2, then 1.
  Int32(static_cast<int32_t>(static_cast<uint32_t>(position & 0xFFFFFFFF)));
  Int32(static_cast<int32_t>(position >> 32));
}

}  // namespace vs
