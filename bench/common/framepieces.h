#pragma once
// Whether a frame reached the screen in one piece, told from the changes
// the server reported with each of its replies while the frame came.

#include <QRegion>

#include <vector>

namespace bench {

// `batches`: the changes that came with each reply, in order. In pieces
// when a reply brought only part of what changed with the later ones: the
// screen then showed part of the old view and part of the new one. A frame
// drawn whole, then a part of it drawn again (a preview, then the full
// quality), is one piece each time.
bool CameInPieces(const std::vector<QRegion>& batches);

}  // namespace bench
