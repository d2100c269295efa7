/*
 * Reports SSSE3 and AVX2 support, each checked once, which UsePlainVectorsOnly can hide so every
 * caller takes its 128-bit path.
 */
#include "vectorunits.h"

#ifdef QV_WIDE_VECTORS
#include <atomic>

namespace iv {
namespace {

std::atomic<bool> gPlainOnly{false};

}  // namespace

bool HasByteShuffle() {
  // The processor is queried on the first call only, but the flag is read again on every call.
  static const bool has = __builtin_cpu_supports("ssse3");
  return has && !gPlainOnly.load(std::memory_order_relaxed);
}

bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !gPlainOnly.load(std::memory_order_relaxed);
}

void UsePlainVectorsOnly(bool plain) { gPlainOnly.store(plain, std::memory_order_relaxed); }

}  // namespace iv
#endif
