/*
 * Works out the mouse geometry of a selection band: which grip a point hits, the cursor for each
 * grip, where the grips are drawn, the band produced by a drag, and how far to auto-scroll once
 * the pointer leaves the client area. HitTestBand picks a BandGrip at the press. A BandDrag built
 * from that grip, the starting band and the press point then gives the band for each later pointer
 * position. Bands returned by At are half-open in picture cells: x2 and y2 lie one past the last
 * cell.
 */
#include "bandinteraction.h"

#include <algorithm>
#include <cmath>

namespace iv {
namespace {

enum class Side { None, Low, High };

// Which edge of the span lo..hi (inclusive) a coordinate reaches: from
// outside within a grip's size, from inside within a few pixels (fewer for
// a narrow band, so that its middle still moves it).
Side NearSide(int p, int lo, int hi) {
  // inward is at most 4 and shrinks to a third of the span. A 6-pixel band gets 2, and a 1- or
  // 2-pixel band gets 0, so only the outside zones resize it.
  const int inward = std::min(4, (hi - lo + 1) / 3);
  if (p >= lo - kGripSize && p < lo) return Side::Low;
  if (p > hi && p <= hi + kGripSize) return Side::High;
  const bool nearLow = p >= lo && p < lo + inward;
  const bool nearHigh = p <= hi && p > hi - inward;
  // When both edges are in reach, the closer one wins and a tie goes to the low edge.
  if (nearLow && nearHigh) return p - lo <= hi - p ? Side::Low : Side::High;
  return nearLow ? Side::Low : nearHigh ? Side::High : Side::None;
}

BandGrip GripOf(Side horizontal, Side vertical) {
  static constexpr BandGrip kGrips[3][3] = {
      {BandGrip::None, BandGrip::Top, BandGrip::Bottom},
      {BandGrip::Left, BandGrip::TopLeft, BandGrip::BottomLeft},
      {BandGrip::Right, BandGrip::TopRight, BandGrip::BottomRight},
  };
  // Rows are the horizontal side and columns the vertical side, both in the order None, Low, High.
  // Example: Low horizontal with High vertical gives BottomLeft.
  return kGrips[int(horizontal)][int(vertical)];
}

bool MovesLeft(BandGrip g) {
  return g == BandGrip::Left || g == BandGrip::TopLeft || g == BandGrip::BottomLeft;
}
bool MovesRight(BandGrip g) {
  return g == BandGrip::Right || g == BandGrip::TopRight || g == BandGrip::BottomRight;
}
bool MovesTop(BandGrip g) {
  return g == BandGrip::Top || g == BandGrip::TopLeft || g == BandGrip::TopRight;
}
bool MovesBottom(BandGrip g) {
  return g == BandGrip::Bottom || g == BandGrip::BottomLeft || g == BandGrip::BottomRight;
}

int PictureCell(double v, int length) {
  // Flooring then clamping snaps positions before the picture to cell 0 and positions past it to
  // the last cell.
  return std::clamp(static_cast<int>(std::floor(v)), 0, length - 1);
}

}  // namespace

std::array<QRect, 8> GripRects(const QRect& band, int unit) {
  // Corner grips sit outside the band with their inner corner touching it, and edge grips are
  // centred on their side. The order is the four corners, then the top and bottom middles, then
  // the left and right middles.
  const int grip = kGripSize * unit;
  const int left = band.left() - grip;
  const int right = band.right() + 1;
  const int top = band.top() - grip;
  const int bottom = band.bottom() + 1;
  // Example: left 10, width 20 and grip 6 give midX = 10 + 7 = 17.
  const int midX = band.left() + (band.width() - grip) / 2;
  const int midY = band.top() + (band.height() - grip) / 2;
  const QSize size(grip, grip);
  return {QRect(QPoint(left, top), size),     QRect(QPoint(right, top), size),
          QRect(QPoint(left, bottom), size),  QRect(QPoint(right, bottom), size),
          QRect(QPoint(midX, top), size),     QRect(QPoint(midX, bottom), size),
          QRect(QPoint(left, midY), size),    QRect(QPoint(right, midY), size)};
}

BandGrip HitTestBand(const QRect& band, QPoint pos, bool sizeable, bool moveable) {
  if (band.isEmpty()) return BandGrip::None;
  if (!band.adjusted(-kGripSize, -kGripSize, kGripSize, kGripSize).contains(pos))
    return BandGrip::None;
  // Grips are tested before the interior, so near an edge a sizeable band is resized rather than
  // moved.
  if (sizeable) {
    const BandGrip grip = GripOf(NearSide(pos.x(), band.left(), band.right()),
                                 NearSide(pos.y(), band.top(), band.bottom()));
    if (grip != BandGrip::None) return grip;
  }
  return moveable && band.contains(pos) ? BandGrip::Move : BandGrip::None;
}

Qt::CursorShape CursorForGrip(BandGrip grip) {
  switch (grip) {
    case BandGrip::Move:
      return Qt::SizeAllCursor;
    case BandGrip::Left:
    case BandGrip::Right:
      return Qt::SizeHorCursor;
    case BandGrip::Top:
    case BandGrip::Bottom:
      return Qt::SizeVerCursor;
    case BandGrip::TopLeft:
    case BandGrip::BottomRight:
      return Qt::SizeFDiagCursor;
    case BandGrip::TopRight:
    case BandGrip::BottomLeft:
      return Qt::SizeBDiagCursor;
    case BandGrip::NewBand:
      return Qt::CrossCursor;
    case BandGrip::None:
      break;
  }
  return Qt::ArrowCursor;
}

BandDrag::BandDrag(BandGrip grip, const BandRect& start, QPointF pressed, QSize picture)
    : fGrip(grip), fStart(start), fPressed(pressed), fPicture(picture) {}

BandRect BandDrag::At(QPointF point) const {
  const int width = fPicture.width();
  const int height = fPicture.height();
  // A new band spans the press cell and the current cell, whichever comes first. Example: press x
  // 5.2 and pointer x 2.7 give x1 2, x2 6.
  if (fGrip == BandGrip::NewBand) {
    const int ax = PictureCell(fPressed.x(), width), bx = PictureCell(point.x(), width);
    const int ay = PictureCell(fPressed.y(), height), by = PictureCell(point.y(), height);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1};
  }
  // The delta is rounded from the press point and applied to the start band on every call, so
  // rounding errors do not build up over a drag.
  int dx = static_cast<int>(std::lround(point.x() - fPressed.x()));
  int dy = static_cast<int>(std::lround(point.y() - fPressed.y()));
  BandRect band = fStart;
  if (fGrip == BandGrip::Move) {
    // The delta is clamped so the whole band stays in the picture, with x1 at least 0 and x2 at
    // most the width.
    dx = std::clamp(dx, -band.x1, width - band.x2);
    dy = std::clamp(dy, -band.y1, height - band.y2);
    return {band.x1 + dx, band.y1 + dy, band.x2 + dx, band.y2 + dy};
  }
  // A moving edge stops one cell short of the opposite edge, so the band keeps at least one cell.
  // Example: x1 3, x2 8 and a left drag of +10 leave x1 at 7.
  if (MovesLeft(fGrip)) band.x1 = std::clamp(band.x1 + dx, 0, band.x2 - 1);
  if (MovesRight(fGrip)) band.x2 = std::clamp(band.x2 + dx, band.x1 + 1, width);
  if (MovesTop(fGrip)) band.y1 = std::clamp(band.y1 + dy, 0, band.y2 - 1);
  if (MovesBottom(fGrip)) band.y2 = std::clamp(band.y2 + dy, band.y1 + 1, height);
  return band;
}

QPoint AutoScrollDelta(QPoint pos, QSize client) {
  auto beyond = [](int p, int length) {
    // Gives the distance past the client edge, or 0 inside. Example: with width 100, x 104 gives 5
    // and x -3 gives -3.
    return p < 0 ? p : p >= length ? p - length + 1 : 0;
  };
  return {beyond(pos.x(), client.width()), beyond(pos.y(), client.height())};
}

}  // namespace iv
