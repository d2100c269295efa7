#include "viewscene.h"

#include "bandinteraction.h"
#include "imageview/model/imageview.h"
#include "viewmapping.h"
#include "viewoverlay.h"

#include <algorithm>

namespace iv {

ViewScene SceneOf(const TImageView& view, QSize client, uint64_t pictureKey, const QString& hint,
                  QPoint hintPos) {
  ViewScene scene;
  scene.valid = true;
  scene.client = client;
  scene.background = view.Background();
  scene.backgroundStyle = view.BackgroundStyle();
  scene.hint = hint;
  scene.hintPos = hint.isEmpty() ? QPoint() : hintPos;
  if (view.IsEmpty()) return scene;
  scene.picture = pictureKey;
  scene.zoomX = view.ZoomX();
  scene.zoomY = view.ZoomY();
  scene.kernel = KernelForFilter(view.ZoomFilter());
  scene.view = QPoint(view.ViewX(), view.ViewY());
  const QPoint pos(view.PictureOffsetX(), view.PictureOffsetY());
  scene.picturePlace =
      QRect(pos, QSize(std::min(client.width() - pos.x(), view.ZoomedWidth() - view.ViewX()),
                       std::min(client.height() - pos.y(), view.ZoomedHeight() - view.ViewY())));
  scene.selected = view.Selected();
  if (scene.selected) scene.band = MappingOf(view).ClientRect(BandOf(view));
  scene.markOuter = view.SelectionOptions() & ivsoMarkOuter;
  scene.bandVisible = scene.selected && view.VisibleSelection();
  scene.grid = view.DisplayGrid();
  return scene;
}

QRect BandSurroundings(const QRect& band) {
  const int reach = std::max(kGripSize, kBandOutlineWidth);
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
  const bool bandMoves =
      before.selected != after.selected ||
      (after.selected && before.band.translated(before.view - after.view) != after.band);
  if (!before.valid || !(same == after) || before.picturePlace.isEmpty() ||
      (!after.hint.isEmpty() && before.view != after.view)) {
    change.region = client;
    return change;
  }
  change.scroll = before.view - after.view;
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
  if (bandMoves || before.bandVisible != after.bandVisible) {
    if (before.selected) change.region += BandSurroundings(before.band.translated(change.scroll));
    if (after.selected) change.region += BandSurroundings(after.band);
  }
  change.region &= client;
  return change;
}

}  // namespace iv
