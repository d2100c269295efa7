/*
 * Walks the replies from last to first; any reply not covering every change from itself onward
 * means the frame came in pieces.
 */
#include "bench/common/framepieces.h"

namespace bench {

bool CameInPieces(const std::vector<QRegion>& batches) {
  QRegion later;
  for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch) {
    later += *batch;
    if (*batch != later) return true;
  }
  return false;
}

}  // namespace bench
