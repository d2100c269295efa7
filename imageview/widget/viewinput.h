#pragma once
// What the mouse and the wheel do to the view: dragging the band and its
// edges, drawing a new band, a click that removes the band, panning, zooming
// by click or wheel, scrolling by wheel, and scrolling while a drag passes
// the edge of the client area. Works on the model alone; the widget routes
// its events here and shows the cursor and the hint this reports.

#include "bandinteraction.h"

#include <QPoint>
#include <QString>
#include <Qt>

#include <optional>

namespace iv {

class TImageView;

class ViewInput {
 public:
  explicit ViewInput(TImageView& view) : fView(view) {}

  void Press(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void Move(QPoint pos);
  void Release(QPoint pos, Qt::MouseButton button);
  // angleDelta in eighths of a degree, as the wheel reports it.
  void Wheel(QPoint pos, QPoint angleDelta);

  // While a band drag passes the client area's edge and the view may
  // scroll: scrolls one step and drags on; false when nothing moved.
  bool AutoScroll();
  bool WantsAutoScroll() const;

  bool Dragging() const { return fMode != Mode::Idle; }
  Qt::CursorShape Cursor() const { return fCursor; }
  // The band's position and size while it is dragged (empty otherwise).
  QString Hint() const { return fHint; }
  QPoint HintPos() const { return fLast; }

 private:
  enum class Mode { Idle, Band, Click, Pan, ZoomClick };

  void DragBandTo(QPoint pos);
  void ZoomAt(QPoint pos, bool in);
  void UpdateHoverCursor(QPoint pos);

  TImageView& fView;
  Mode fMode = Mode::Idle;
  std::optional<BandDrag> fDrag;
  QPoint fPressed;
  QPoint fLast;
  bool fMoved = false;
  bool fZoomOut = false;
  int fPanViewX = 0;
  int fPanViewY = 0;
  double fWheelRest = 0.0;
  int fWheelZoomRest = 0;
  Qt::CursorShape fCursor = Qt::ArrowCursor;
  QString fHint;
};

}  // namespace iv
