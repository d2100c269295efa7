#pragma once
// TWindowButton: a minimize, maximize or close button of the skinned title
// bar. Its glyph is drawn as shapes, in one box of the same size for every
// kind and at every device pixel ratio; the maximize button shows the
// restore glyph while its window is maximized.

#include <QPainterPath>
#include <QRectF>
#include <QToolButton>

namespace skin {

enum class TWindowGlyph { wgMinimize, wgMaximize, wgRestore, wgClose };

// The glyph's shape in the square `box` (on whole pixels), to be filled;
// its lines are one logical pixel wide.
QPainterPath WindowGlyphPath(TWindowGlyph glyph, const QRectF& box);

class TWindowButton : public QToolButton {
  Q_OBJECT

 public:
  // `glyph` is wgMinimize, wgMaximize or wgClose.
  TWindowButton(TWindowGlyph glyph, QWidget* parent);

  // The glyph shown now: wgRestore for the maximize button of a maximized
  // window.
  TWindowGlyph Glyph() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TWindowGlyph fGlyph;
};

}  // namespace skin
