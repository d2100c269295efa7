#pragma once
// Puts together what the view shows: the background, the resampled picture
// and, while the outside of the band is marked, a dark checkerboard over
// every picture pixel outside the band.

#include "framecache.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

namespace iv {

// The colour of the marked pixels outside the band.
constexpr QRgb kOuterMarkColor = 0xFF616161;  // RGB(97, 97, 97)

struct ComposeParams {
  QPoint picturePos;  // client position of the frame's top-left pixel
  QRect band;         // client rectangle of the band; empty: no band
  bool markOuter = false;
  bool pictureOpaque = true;  // false: the frame's alpha is laid over the background
  QRgb background = 0xFFF0F0F0;
};

// Another image that takes each row of the composed area as soon as it is
// done, moved by `offset`; it holds the whole area moved so.
struct RowCopy {
  uchar* bits = nullptr;
  qsizetype stride = 0;
  QPoint offset;
};

// Fills `area` of target (all of it when null) with the background colour
// and the part of `frame` that lies there when drawn at picturePos; the
// rest of target is left as it is. With markOuter and a band, the picture
// pixels outside the band whose display column plus row (counted from the
// zoomed picture's corner, so that the marks move with the picture) is
// even are painted kOuterMarkColor. target must be 32-bit (RGB32 or
// ARGB32 premultiplied). With `copy`, every row composed goes there too.
void ComposeView(const FrameRows& frame, const ComposeParams& params, QImage& target,
                 const QRect& area = QRect(), const RowCopy* copy = nullptr);

}  // namespace iv
