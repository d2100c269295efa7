/*
 * Derives the picture-to-client mapping from the view's zoom and offsets, and reads the selection
 * as a band.
 */
#include "viewmapping.h"

#include "imageview/model/imageview.h"

namespace iv {

ViewMapping MappingOf(const TImageView& view, double dpr) {
  ViewMapping mapping;
  mapping.scaleX = view.ZoomX() / 100.0 * dpr;
  mapping.scaleY = view.ZoomY() / 100.0 * dpr;
  mapping.originX = ToDevice(view.PictureOffsetX(), dpr) - ToDevice(view.ViewX(), dpr);
  mapping.originY = ToDevice(view.PictureOffsetY(), dpr) - ToDevice(view.ViewY(), dpr);
  mapping.picture = QSize(view.IVBitmap()->Width(), view.IVBitmap()->Height());
  return mapping;
}

BandRect BandOf(const TImageView& view) {
  if (!view.Selected()) return {};
  // Selection ends are inclusive, so SelX1 2 and SelX2 5 give x2 6, a band 4 columns wide.
  return {view.SelX1(), view.SelY1(), view.SelX2() + 1, view.SelY2() + 1};
}

}  // namespace iv
