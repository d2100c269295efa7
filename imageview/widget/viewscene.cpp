/*
 * Turns the view's state into a ViewScene in device pixels, and compares two scenes to find what
 * must be drawn again. SceneOf reads the zoom, filter, placement, band and display flags.
 * ChangeBetween gives either a scroll with the strips and band surroundings to draw, or the whole
 * client area. LogicalChange converts that back to logical pixels. The region conversions round
 * outwards, so a converted region covers the one it came from.
 */
#include "viewscene.h"

#include "bandinteraction.h"
#include "imageview/model/imageview.h"
#include "viewmapping.h"
#include "viewoverlay.h"

#include <algorithm>
#include <cmath>

namespace iv {

// At dpr 1.5 the unit is 2, and at dpr 1.25 it is 1.
int PixelUnit(double dpr) { return std::max(1, int(std::lround(dpr))); }

QRegion DeviceRegion(const QRegion& region, double dpr) {
  QRegion device;
  for (const QRect& r : region) {
    // Edges round outwards: at dpr 1.5 the logical 1 by 1 rectangle at 1,1 becomes the device
    // rectangle from 1,1 to 3,3 exclusive.
    const int left = int(std::floor(r.left() * dpr));
    const int top = int(std::floor(r.top() * dpr));
    device += QRect(left, top, int(std::ceil((r.right() + 1) * dpr)) - left,
                    int(std::ceil((r.bottom() + 1) * dpr)) - top);
  }
  return device;
}

QRegion LogicalRegion(const QRegion& region, double dpr) { return DeviceRegion(region, 1.0 / dpr); }

DevicePlace DevicePlaceOf(const TImageView::Placement& place, QSize client, double dpr) {
  const QPoint view(ToDevice(place.viewX, dpr), ToDevice(place.viewY, dpr));
  const QPoint pos(ToDevice(place.pictureOffsetX, dpr), ToDevice(place.pictureOffsetY, dpr));
  const QSize zoomed(ToDevice(place.zoomedWidth, dpr), ToDevice(place.zoomedHeight, dpr));
  // The width is the smaller of the room right of the offset and what remains of the zoomed
  // picture past the view position: client 800, offset 0, zoomed 1200 and view 500 give 700.
  return {view, QRect(pos, QSize(std::min(client.width() - pos.x(), zoomed.width() - view.x()),
                                 std::min(client.height() - pos.y(), zoomed.height() - view.y())))};
}

ViewScene SceneOf(const TImageView& view, QSize client, double dpr, uint64_t pictureKey,
                  const QString& hint, QPoint hintPos) {
  ViewScene scene;
  scene.valid = true;
  scene.dpr = dpr;
  // Rounding up covers a fractional device row or column at the edge.
  scene.client = QSize(int(std::ceil(client.width() * dpr)), int(std::ceil(client.height() * dpr)));
  scene.background = view.Background();
  scene.backgroundStyle = view.BackgroundStyle();
  scene.hint = hint;
  scene.hintPos = hint.isEmpty() ? QPoint() : hintPos;
  // An empty view leaves the picture key, zoom, placement and band at their defaults.
  if (view.IsEmpty()) return scene;
  scene.picture = pictureKey;
  scene.zoomX = view.ZoomX();
  scene.zoomY = view.ZoomY();
  scene.kernel = KernelForFilter(view.ZoomFilter());
  const DevicePlace place = DevicePlaceOf(view.CurrentPlacement(), scene.client, dpr);
  scene.view = place.view;
  scene.picturePlace = place.picturePlace;
  scene.selected = view.Selected();
  if (scene.selected) scene.band = MappingOf(view, dpr).ClientRect(BandOf(view));
  scene.markOuter = view.SelectionOptions() & ivsoMarkOuter;
  scene.bandVisible = scene.selected && view.VisibleSelection();
  scene.grid = view.DisplayGrid();
  return scene;
}

QRect BandSurroundings(const QRect& band, int unit) {
  // Growing the band by the larger of grip size and outline width, times the unit, covers
  // everything its frame paints.
  const int reach = std::max(kGripSize, kBandOutlineWidth) * unit;
  return band.adjusted(-reach, -reach, reach, reach);
}

SceneChange ChangeBetween(const ViewScene& before, const ViewScene& after) {
  const QRect client(QPoint(0, 0), after.client);
  SceneChange change;
  // Everything but the offsets and the band must be as before.
  ViewScene same = before;
  same.view = after.view;
  same.band = after.band;
  same.selected = after.selected;
  same.bandVisible = after.bandVisible;
  // The band counts as moved only when the scroll does not explain its new place.
  const bool bandMoves =
      before.selected != after.selected ||
      (after.selected && before.band.translated(before.view - after.view) != after.band);
  // The whole client area is drawn when there is no earlier scene, something besides the offsets
  // and the band differs, no picture was shown before, or a hint is shown while the view scrolls.
  if (!before.valid || !(same == after) || before.picturePlace.isEmpty() ||
      (!after.hint.isEmpty() && before.view != after.view)) {
    change.region = client;
    return change;
  }
  // A view position going from 100 to 130 gives -30, so the content moves 30 pixels up or left.
  change.scroll = before.view - after.view;
  // A scroll that keeps less than half of the client area in place draws it
  // all again instead: the moved pixels and the drawn ones would reach the
  // screen in two pieces, and the drawing is most of the work anyway.
  const int64_t keptWidth = std::max(0, client.width() - std::abs(change.scroll.x()));
  const int64_t keptHeight = std::max(0, client.height() - std::abs(change.scroll.y()));
  // For a client of 1000 by 800 scrolled 600 across, 400 by 800 is kept; doubled that is 640000,
  // below 800000, so everything is drawn.
  if (2 * keptWidth * keptHeight < int64_t{client.width()} * client.height()) {
    change.scroll = QPoint();
    change.region = client;
    return change;
  }
  if (!change.scroll.isNull()) {
    // The new strip, any picture pixel whose old place was not in the
    // picture and a patterned background, which does not move with it.
    const QRect place = after.picturePlace;
    change.region = QRegion(client) - client.translated(change.scroll);
    change.region += QRegion(place) - place.translated(change.scroll);
    if (after.backgroundStyle != TIVBackgroundStyle::ivbsSolid &&
        after.backgroundStyle != TIVBackgroundStyle::ivbsCropped)
      change.region += QRegion(client) - place;
  }
  // Both the old band place, moved with the scroll, and the new one are drawn, which erases the
  // old frame.
  if (bandMoves || before.bandVisible != after.bandVisible) {
    const int unit = PixelUnit(after.dpr);
    if (before.selected)
      change.region += BandSurroundings(before.band.translated(change.scroll), unit);
    if (after.selected) change.region += BandSurroundings(after.band, unit);
  }
  change.region &= client;
  return change;
}

SceneChange LogicalChange(const SceneChange& change, double dpr, QSize client) {
  SceneChange logical;
  const QPointF scroll = QPointF(change.scroll) / dpr;
  logical.scroll = scroll.toPoint();
  // A scroll of 3 device pixels at dpr 2 becomes 1.5 logical pixels and rounds to 2; since 2 times
  // 2 is not 3, the whole client area is drawn.
  if (QPointF(logical.scroll) * dpr != QPointF(change.scroll)) {
    logical.scroll = QPoint();
    logical.region = QRect(QPoint(0, 0), client);
    return logical;
  }
  logical.region = LogicalRegion(change.region, dpr) & QRect(QPoint(0, 0), client);
  return logical;
}

}  // namespace iv
