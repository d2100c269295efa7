#pragma once
// The vector instructions the inner loops use: 128-bit ones (SSE2) on every
// x86-64 processor; where the compiler can target them per function, byte
// shuffles (SSSE3) and 256-bit ones (AVX2) when the processor has them.

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QV_WIDE_VECTORS 1

namespace iv {

bool HasByteShuffle();
bool HasWideVectors();
// With `plain`, the loops take their 128-bit paths even where the processor
// has more, as on a processor without them (the paths give the same
// pixels, which the tests compare).
void UsePlainVectorsOnly(bool plain);

}  // namespace iv
#endif
