#include "skin/windowbutton.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace skin {

namespace {

// The side of every glyph's box, in logical pixels.
constexpr int kGlyphSide = 10;

// The four edges of `frame`, one pixel thick, inside it.
void AddFrame(QPainterPath& path, const QRectF& frame) {
  path.addRect(frame.left(), frame.top(), frame.width(), 1);
  path.addRect(frame.left(), frame.bottom() - 1, frame.width(), 1);
  path.addRect(frame.left(), frame.top(), 1, frame.height());
  path.addRect(frame.right() - 1, frame.top(), 1, frame.height());
}

}  // namespace

// Every glyph is filled, from shapes on whole logical pixels: it covers
// whole device pixels at any whole device pixel ratio, with no grey edges.
QPainterPath WindowGlyphPath(TWindowGlyph glyph, const QRectF& box) {
  const qreal l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  switch (glyph) {
    case TWindowGlyph::wgMinimize:
      path.addRect(l, t + box.height() / 2, box.width(), 1);
      break;
    case TWindowGlyph::wgMaximize:
      AddFrame(path, box);
      break;
    case TWindowGlyph::wgRestore: {
      // A window in front, and the edges of the one behind it that show.
      const qreal offset = 2;
      const QRectF front = box.adjusted(0, offset, -offset, 0);
      AddFrame(path, front);
      path.addRect(l + offset, t, 1, offset);
      path.addRect(l + offset, t, box.width() - offset, 1);
      path.addRect(r - 1, t, 1, box.height() - offset);
      path.addRect(front.right(), front.bottom() - offset - 1, offset, 1);
      break;
    }
    case TWindowGlyph::wgClose:
      // Two strokes one pixel wide across, both drawn the same way round.
      path.addPolygon(QPolygonF({{l, t}, {l + 1, t}, {r, b}, {r - 1, b}}));
      path.closeSubpath();
      path.addPolygon(QPolygonF({{r - 1, t}, {r, t}, {l + 1, b}, {l, b}}));
      path.closeSubpath();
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
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillPath(WindowGlyphPath(Glyph(), box), palette().windowText());
}

}  // namespace skin
