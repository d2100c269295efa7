/*
 * Turns mouse presses, moves, releases and wheel turns into changes of a TImageView: band
 * selection, panning, click zoom, and wheel zoom or scroll. Press picks a mode from the view's
 * interaction flags and selection options. Move acts on that mode, and Release treats a press that
 * never moved as a click before returning to Idle. Wheel keeps the unused part of each turn
 * between calls, so small deltas add up. fCursor and fHint hold the cursor and hint text that
 * follow the current gesture.
 */
#include "viewinput.h"

#include "imageview/model/imageview.h"

#include <cmath>

namespace iv {
namespace {

constexpr int kWheelNotch = 120;  // eighths of a degree per wheel notch

QSize ClientSize(const TImageView& view) { return {view.ClientWidth(), view.ClientHeight()}; }

}  // namespace

void ViewInput::Press(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // Only a left press from Idle starts a gesture, so a second press during a drag is ignored.
  if (button != Qt::LeftButton || fMode != Mode::Idle || fView.IsEmpty()) return;
  fPressed = fLast = pos;
  fMoved = false;
  fZoomOut = modifiers.testFlag(Qt::ShiftModifier);
  const TIVMouseInteractItems interact = fView.MouseInteract();
  const TIVSelectionOptions options = fView.SelectionOptions();
  if (interact & miSelect) {
    const ViewMapping mapping = MappingOf(fView);
    const BandRect band = BandOf(fView);
    // The band is hit-tested only while a selection exists; the grip decides whether the drag
    // resizes the band, moves it or starts a new one.
    const BandGrip grip =
        fView.Selected() ? HitTestBand(mapping.ClientRect(band), pos, options & ivsoSizeable,
                                       options & ivsoMoveable)
                         : BandGrip::None;
    // A press that hits no grip starts a new band unless new selections are disabled, in which
    // case it falls through to scroll, zoom or click.
    if (grip != BandGrip::None || !(options & ivsoDisableNewSelection)) {
      const BandGrip dragged = grip != BandGrip::None ? grip : BandGrip::NewBand;
      fDrag.emplace(dragged, band, mapping.ToPicture(pos), mapping.picture);
      fCursor = CursorForGrip(dragged);
      fMode = Mode::Band;
      return;
    }
  }
  if (interact & miScroll) {
    // The view position at the press is kept so that each move sets the view from the total
    // pointer travel.
    fPanViewX = fView.ViewX();
    fPanViewY = fView.ViewY();
    fMode = Mode::Pan;
  } else if (interact & miZoom) {
    fMode = Mode::ZoomClick;
  } else if (interact & miSelect) {
    fMode = Mode::Click;
  }
}

void ViewInput::Move(QPoint pos) {
  fLast = pos;
  if (fMode == Mode::Idle) {
    UpdateHoverCursor(pos);
    return;
  }
  // fMoved stays set once the pointer leaves the press point, so coming back does not turn the
  // drag into a click.
  if (pos != fPressed) fMoved = true;
  // The band is not touched until the pointer has moved, so a plain click leaves the selection as
  // it was.
  if (fMode == Mode::Band && fMoved) {
    DragBandTo(pos);
  } else if (fMode == Mode::Pan) {
    // Dragging 10 pixels right sets ViewX to its press value minus 10, so the picture follows the
    // pointer.
    fView.SetViewX(fPanViewX - (pos.x() - fPressed.x()));
    fView.SetViewY(fPanViewY - (pos.y() - fPressed.y()));
  }
}

void ViewInput::Release(QPoint pos, Qt::MouseButton button) {
  if (button != Qt::LeftButton || fMode == Mode::Idle) return;
  // The release position is applied as a last move so the gesture ends exactly where the button
  // went up.
  if (pos != fLast) Move(pos);
  const bool mayDeselect = !(fView.SelectionOptions() & ivsoDisableOneClickDeselect);
  if (!fMoved) {
    const bool clickedOutside =
        fMode == Mode::Click || (fMode == Mode::Band && fDrag->Grip() == BandGrip::NewBand);
    if (clickedOutside && mayDeselect) {
      fView.DeSelect();
    } else if (fMode == Mode::ZoomClick ||
               (fMode == Mode::Pan && (fView.MouseInteract() & miZoom))) {
      ZoomAt(pos, !fZoomOut);
    }
  }
  fMode = Mode::Idle;
  fDrag.reset();
  fHint.clear();
  UpdateHoverCursor(pos);
}

void ViewInput::Wheel(QPoint pos, QPoint angleDelta) {
  // The vertical delta wins, and the horizontal one is used only when the vertical one is zero.
  const int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
  switch (fView.MouseWheelAction) {
    case TIVMouseWheelAction::ivmwNone:
      return;
    case TIVMouseWheelAction::ivmwZoom:
      // Partial notches add up: two events of 60 give one zoom step, and one event of 240 gives
      // two.
      fWheelZoomRest += delta;
      for (; fWheelZoomRest >= kWheelNotch; fWheelZoomRest -= kWheelNotch) ZoomAt(pos, true);
      for (; fWheelZoomRest <= -kWheelNotch; fWheelZoomRest += kWheelNotch) ZoomAt(pos, false);
      return;
    case TIVMouseWheelAction::ivmwVScroll:
    case TIVMouseWheelAction::ivmwHScroll: {
      const bool vertical = fView.MouseWheelAction == TIVMouseWheelAction::ivmwVScroll;
      // With ivmwPercentage, a value of 10 and a client 400 pixels high, one notch scrolls 40
      // pixels.
      const double step =
          fView.MouseWheelStep == TIVMouseWheelStep::ivmwPercentage
              ? fView.MouseWheelValue * (vertical ? fView.ClientHeight() : fView.ClientWidth()) /
                    100.0
              : double(fView.MouseWheelValue);
      // Turning the wheel away from the user scrolls towards the top.
      fWheelRest -= double(delta) / kWheelNotch * step;
      // Only whole pixels are applied and the fraction is kept: a rest of -1.4 moves -1 and keeps
      // -0.4.
      const int move = static_cast<int>(std::trunc(fWheelRest));
      fWheelRest -= move;
      if (vertical)
        fView.SetViewY(fView.ViewY() + move);
      else
        fView.SetViewX(fView.ViewX() + move);
      return;
    }
  }
}

bool ViewInput::WantsAutoScroll() const {
  return fMode == Mode::Band && fMoved && (fView.SelectionOptions() & ivsoCanScroll) &&
         !AutoScrollDelta(fLast, ClientSize(fView)).isNull();
}

bool ViewInput::AutoScroll() {
  if (!WantsAutoScroll()) return false;
  const QPoint delta = AutoScrollDelta(fLast, ClientSize(fView));
  const int oldX = fView.ViewX();
  const int oldY = fView.ViewY();
  fView.SetViewX(oldX + delta.x());
  fView.SetViewY(oldY + delta.y());
  // If the view did not move, the band is left as it is and false is returned.
  if (fView.ViewX() == oldX && fView.ViewY() == oldY) return false;
  // The pointer stayed still while the picture under it moved, so the band follows the new picture
  // point.
  DragBandTo(fLast);
  return true;
}

void ViewInput::DragBandTo(QPoint pos) {
  const BandRect band = fDrag->At(MappingOf(fView).ToPicture(pos));
  // Select is called only when the band differs from the current selection.
  if (!fView.Selected() || band != BandOf(fView)) fView.Select(band.x1, band.y1, band.x2, band.y2);
  if (fView.EnableInteractionHints) {
    fHint = QStringLiteral("%1, %2  %3 × %4")
                .arg(band.x1)
                .arg(band.y1)
                .arg(band.Width())
                .arg(band.Height());
  }
}

void ViewInput::ZoomAt(QPoint pos, bool in) {
  const QPointF anchor = MappingOf(fView).ToPicture(pos);
  const double before = fView.ZoomX();
  // Painting is locked so that the zoom and both view moves show as one change.
  fView.LockPaint();
  if (in)
    fView.ZoomIn();
  else
    fView.ZoomOut();
  double zoom = fView.ZoomX();
  const auto& notify = in ? fView.OnZoomIn : fView.OnZoomOut;
  if (zoom != before && notify) {
    notify(zoom);
    fView.SetZoom(zoom);
  }
  // The picture point under the pointer stays under it.
  fView.SetViewX(static_cast<int32_t>(
      std::lround(anchor.x() * fView.ZoomX() / 100.0 - (pos.x() - fView.PictureOffsetX()))));
  fView.SetViewY(static_cast<int32_t>(
      std::lround(anchor.y() * fView.ZoomY() / 100.0 - (pos.y() - fView.PictureOffsetY()))));
  fView.UnLockPaint();
}

void ViewInput::UpdateHoverCursor(QPoint pos) {
  BandGrip grip = BandGrip::None;
  // The hover cursor shows a grip only while selecting is enabled and a selection exists.
  if ((fView.MouseInteract() & miSelect) && fView.Selected()) {
    const TIVSelectionOptions options = fView.SelectionOptions();
    grip = HitTestBand(MappingOf(fView).ClientRect(BandOf(fView)), pos, options & ivsoSizeable,
                       options & ivsoMoveable);
  }
  fCursor = CursorForGrip(grip);
}

}  // namespace iv
