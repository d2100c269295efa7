#include "vectorunits.h"

#ifdef QV_WIDE_VECTORS
namespace iv {

bool HasByteShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace iv
#endif
