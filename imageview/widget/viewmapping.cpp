#include "viewmapping.h"

#include "imageview/model/imageview.h"

namespace iv {

ViewMapping MappingOf(const TImageView& view) {
  ViewMapping mapping;
  mapping.scaleX = view.ZoomX() / 100.0;
  mapping.scaleY = view.ZoomY() / 100.0;
  mapping.originX = view.PictureOffsetX() - view.ViewX();
  mapping.originY = view.PictureOffsetY() - view.ViewY();
  mapping.picture = QSize(view.IVBitmap()->Width(), view.IVBitmap()->Height());
  return mapping;
}

BandRect BandOf(const TImageView& view) {
  if (!view.Selected()) return {};
  return {view.SelX1(), view.SelY1(), view.SelX2() + 1, view.SelY2() + 1};
}

}  // namespace iv
