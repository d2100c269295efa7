#pragma once
// Grips of the band and the arithmetic of dragging them: which grip lies
// under the pointer, the cursor it shows, and the band a drag leads to.

#include "viewmapping.h"

#include <Qt>

#include <array>

namespace iv {

enum class BandGrip {
  None, Move, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight,
  NewBand,  // drawing a new band from the press point
};

// Side of a grip square; grips and the frame lie outside the band, so the
// band itself shows the picture unchanged.
constexpr int kGripSize = 6;

// The eight grip squares around a band's client rectangle: corners first
// (top-left, top-right, bottom-left, bottom-right), then the middles of the
// top, bottom, left and right edges. With `unit` device pixels to a logical
// one, band and grips are in device pixels.
std::array<QRect, 8> GripRects(const QRect& band, int unit = 1);

// The grip under client point `pos`: an edge or corner (when sizeable)
// within the grip's reach, else Move inside the band (when moveable).
BandGrip HitTestBand(const QRect& band, QPoint pos, bool sizeable, bool moveable);

Qt::CursorShape CursorForGrip(BandGrip grip);

class BandDrag {
 public:
  // `start` is the band at the press (ignored for NewBand), `pressed` the
  // press point in picture coordinates.
  BandDrag(BandGrip grip, const BandRect& start, QPointF pressed, QSize picture);

  BandGrip Grip() const { return fGrip; }
  // The band with the pointer at `point` (picture coordinates): moved or
  // resized by the pointer's travel rounded to whole picture pixels, kept
  // inside the picture and at least one pixel wide and high.
  BandRect At(QPointF point) const;

 private:
  BandGrip fGrip;
  BandRect fStart;
  QPointF fPressed;
  QSize fPicture;
};

// How far the view scrolls on one tick of a drag whose pointer lies at
// `pos`, outside a client area of size `client`: the distance by which the
// pointer passed each edge (negative towards the left and top).
QPoint AutoScrollDelta(QPoint pos, QSize client);

}  // namespace iv
