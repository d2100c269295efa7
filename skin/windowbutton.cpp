#include "skin/windowbutton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace skin {

namespace {

// The side of every glyph's box, in logical pixels.
constexpr int kGlyphSide = 10;

}  // namespace

// Lines run half a pixel inside whole pixels, so that they cover whole
// device pixels at any whole device pixel ratio; open lines, drawn with flat
// ends, run from edge to edge of the box.
QPainterPath WindowGlyphPath(TWindowGlyph glyph, const QRectF& box) {
  const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  switch (glyph) {
    case TWindowGlyph::wgMinimize:
      path.moveTo(box.left(), inner.center().y());
      path.lineTo(box.right(), inner.center().y());
      break;
    case TWindowGlyph::wgMaximize:
      path.addRect(inner);
      break;
    case TWindowGlyph::wgRestore: {
      // A window in front, and the edges of the one behind it that show.
      const qreal offset = 2;
      const QRectF front = inner.adjusted(0, offset, -offset, 0);
      path.addRect(front);
      path.moveTo(inner.left() + offset, front.top());
      path.lineTo(inner.left() + offset, inner.top());
      path.lineTo(inner.right(), inner.top());
      path.lineTo(inner.right(), front.bottom() - offset);
      path.lineTo(front.right(), front.bottom() - offset);
      break;
    }
    case TWindowGlyph::wgClose:
      path.moveTo(inner.topLeft());
      path.lineTo(inner.bottomRight() + QPointF(0.5, 0.5));
      path.moveTo(inner.topRight() + QPointF(0.5, 0));
      path.lineTo(inner.bottomLeft() + QPointF(0, 0.5));
      break;
  }
  return path;
}

TWindowButton::TWindowButton(TWindowGlyph glyph, QWidget* parent)
    : QToolButton(parent), fGlyph(glyph) {
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
}

TWindowGlyph TWindowButton::Glyph() const {
  if (fGlyph == TWindowGlyph::wgMaximize && window()->isMaximized()) return TWindowGlyph::wgRestore;
  return fGlyph;
}

void TWindowButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.icon = QIcon();
  option.text.clear();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);

  const QRectF box((width() - kGlyphSide) / 2, (height() - kGlyphSide) / 2, kGlyphSide, kGlyphSide);
  // Sharp lines, no grey edges: the diagonals of the close glyph are
  // stepped, whole device pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(palette().windowText().color(), 1.0, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(WindowGlyphPath(Glyph(), box));
}

}  // namespace skin
