/*
 * Writes the fixed signature and the 32-bit version that open a view state, and reads both back in
 * a single read, so a short or foreign stream yields no version.
 */
#include "statehead.h"

#include "fields.h"

#include <cstring>

namespace vs {

namespace {

constexpr char kSignature[16] = {'P', 'I', 'C', 'T', 'U', 'R', 'E', 'V',
                                 'I', 'E', 'W', 'S', 'T', 'A', 'T', 'E'};
constexpr int32_t kVersion = 2;

}  // namespace

void WriteStateHead(TStream& stream) {
  FieldWriter out(stream);
  out.Bytes(kSignature, sizeof kSignature);
  out.Int32(kVersion);
}

std::optional<int32_t> ReadStateHead(TStream& stream) {
  uint8_t head[sizeof kSignature + 4];
  if (stream.Read(head, sizeof head) != sizeof head) return std::nullopt;
  int32_t version = 0;
  // memcpy takes the four bytes after the signature without an unaligned access.
  std::memcpy(&version, head + sizeof kSignature, sizeof version);
  if (std::memcmp(head, kSignature, sizeof kSignature) != 0 || version <= 0) return std::nullopt;
  return version;
}

}  // namespace vs
