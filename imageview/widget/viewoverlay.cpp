/*
 * Paints what lies over the composed picture: a pattern, gradient or shadow in the client area
 * around the picture, grid lines between picture pixels, the band's outline and grips, and the
 * hint box beside the pointer. Each function takes its geometry from the caller, in logical pixels
 * or, scaled by `unit`, in device pixels. Background painting is clipped to the client area minus
 * the picture, so it never covers picture pixels.
 */
#include "viewoverlay.h"

#include "bandinteraction.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace iv {
namespace {

// Pattern ink is the background darkened by a factor of 125, which gives it 80% of the
// background's brightness.
QColor Shade(QRgb background) { return QColor(background).darker(125); }

QBrush ChessboardBrush(QRgb background) {
  constexpr int kSquare = 8;
  // A 16 by 16 tile with shaded 8-pixel squares at top-left and bottom-right; the brush repeats it
  // into a chessboard.
  QImage tile(2 * kSquare, 2 * kSquare, QImage::Format_RGB32);
  tile.fill(QColor(background));
  QPainter p(&tile);
  p.fillRect(0, 0, kSquare, kSquare, Shade(background));
  p.fillRect(kSquare, kSquare, kSquare, kSquare, Shade(background));
  return QBrush(tile);
}

// A line `width` pixels wide along the inside of `frame`.
void OutlineRect(QPainter& painter, const QRect& frame, int width, const QColor& ink) {
  // Top and bottom strips span the full width and the side strips the full height; with width 2 on
  // a frame from 0,0 to 9,9, the bottom strip covers rows 8 and 9.
  painter.fillRect(frame.left(), frame.top(), frame.width(), width, ink);
  painter.fillRect(frame.left(), frame.bottom() + 1 - width, frame.width(), width, ink);
  painter.fillRect(frame.left(), frame.top(), width, frame.height(), ink);
  painter.fillRect(frame.right() + 1 - width, frame.top(), width, frame.height(), ink);
}

}  // namespace

void PaintBackgroundStyle(QPainter& painter, const QRect& client, const QRect& picture,
                          TIVBackgroundStyle style, QRgb background) {
  QBrush brush;
  switch (style) {
    case TIVBackgroundStyle::ivbsSolid:
    case TIVBackgroundStyle::ivbsCropped:
      // These styles add nothing to the plain colour.
      return;
    case TIVBackgroundStyle::ivbsHorizontal:
      brush = QBrush(Shade(background), Qt::HorPattern);
      break;
    case TIVBackgroundStyle::ivbsVertical:
      brush = QBrush(Shade(background), Qt::VerPattern);
      break;
    case TIVBackgroundStyle::ivbsFDiagonal:
      brush = QBrush(Shade(background), Qt::FDiagPattern);
      break;
    case TIVBackgroundStyle::ivbsBDiagonal:
    case TIVBackgroundStyle::ivbsDiagonals:
      brush = QBrush(Shade(background), Qt::BDiagPattern);
      break;
    case TIVBackgroundStyle::ivbsCross:
      brush = QBrush(Shade(background), Qt::CrossPattern);
      break;
    case TIVBackgroundStyle::ivbsDiagCross:
      brush = QBrush(Shade(background), Qt::DiagCrossPattern);
      break;
    case TIVBackgroundStyle::ivbsChessboard:
      brush = ChessboardBrush(background);
      break;
    case TIVBackgroundStyle::ivbsGradient: {
      // The gradient runs from the client's top to its bottom, from a little lighter than the
      // background down to the shade.
      QLinearGradient gradient(client.topLeft(), client.bottomLeft());
      gradient.setColorAt(0.0, QColor(background).lighter(110));
      gradient.setColorAt(1.0, Shade(background));
      brush = QBrush(gradient);
      break;
    }
    case TIVBackgroundStyle::ivbsCropShadow:
    case TIVBackgroundStyle::ivbsSoftShadow:
    case TIVBackgroundStyle::ivbsPhotoLike:
      // A shadow below and right of the picture, fading outwards.
      painter.save();
      painter.setClipRegion(QRegion(client).subtracted(picture));
      // The six translucent copies overlap: a pixel 1 step out is covered by all six and one 6
      // steps out by one, so the shadow fades away from the picture.
      for (int i = 6; i >= 1; --i)
        painter.fillRect(picture.translated(i, i), QColor(0, 0, 0, 20));
      painter.restore();
      return;
  }
  painter.save();
  // The clip keeps the pattern to the area around the picture.
  painter.setClipRegion(QRegion(client).subtracted(picture));
  painter.fillRect(client, brush);
  painter.restore();
}

void PaintGrid(QPainter& painter, const ViewMapping& mapping, const QRect& picture, int unit) {
  // With device-pixel input and unit 2, the grid needs at least 8 device pixels per picture pixel.
  const double least = kGridMinScale * unit;
  if (mapping.scaleX < least || mapping.scaleY < least) return;
  const QColor line(0, 0, 0, 64);
  // Lines start at the column after the one under the top-left client pixel, so no line falls on
  // the picture's left or top border.
  const QPointF first = mapping.ToPicture(picture.topLeft());
  for (int x = int(first.x()) + 1; mapping.ClientX(x) <= picture.right(); ++x)
    painter.fillRect(mapping.ClientX(x), picture.top(), unit, picture.height(), line);
  for (int y = int(first.y()) + 1; mapping.ClientY(y) <= picture.bottom(); ++y)
    painter.fillRect(picture.left(), mapping.ClientY(y), picture.width(), unit, line);
}

void PaintBandFrame(QPainter& painter, const QRect& band, int unit) {
  // Dark and light lines in turn, two of each, around the band: on any
  // ground, with grid lines of either colour up to two pixels thick
  // anywhere beneath, a line of the other colour stands out all along.
  const QColor dark(Qt::black);
  const QColor light(Qt::white);
  for (int d = 1; d <= kBandOutlineWidth; ++d) {
    const int inner = (d - 1) * unit;
    OutlineRect(painter, band.adjusted(-inner - unit, -inner - unit, inner + unit, inner + unit),
                unit, d % 2 ? dark : light);
  }
  for (const QRect& grip : GripRects(band, unit)) {
    // Each grip is a dark square with a light inside inset by one unit.
    painter.fillRect(grip, dark);
    painter.fillRect(grip.adjusted(unit, unit, -unit, -unit), light);
  }
}

void PaintHint(QPainter& painter, const QString& text, QPoint pos, const QRect& client) {
  if (text.isEmpty()) return;
  const QFontMetrics metrics(painter.font());
  QRect box = metrics.boundingRect(text).adjusted(-4, -2, 4, 2);
  // The box sits 16 pixels right of and below the pointer; if it passes the client's right or
  // bottom edge, it moves to end 8 pixels left of or above the pointer.
  box.moveTopLeft(pos + QPoint(16, 16));
  if (box.right() > client.right()) box.moveRight(pos.x() - 8);
  if (box.bottom() > client.bottom()) box.moveBottom(pos.y() - 8);
  painter.fillRect(box, QColor(255, 255, 225));
  painter.setPen(Qt::black);
  // A one-pixel pen draws past the rectangle's right and bottom edges, so the border is shrunk by
  // one to stay inside the filled box.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace iv
