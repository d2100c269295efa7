/*
 * Sets the start options. Restoring builds a fresh view, gives it those options, then copies its
 * display settings, so settings the start options leave alone return to a new view's defaults.
 */
#include "app/startviewoptions.h"

#include "imageview/model/imageview.h"

namespace app {

void SetStartViewOptions(iv::TImageView& view) {
  view.SetZoomFilter(iv::TResampleFilter::rfLanczos3);
  view.SetSelectionOptions(iv::ivsoSizeable | iv::ivsoMoveable | iv::ivsoMarkOuter |
                           iv::ivsoCanScroll | iv::ivsoDisableOneClickDeselect |
                           iv::ivsoDisableNewSelection);
  view.SetMouseInteract(iv::miSelect);
}

void RestoreStartViewOptions(iv::TImageView& view) {
  iv::TImageView clean;
  SetStartViewOptions(clean);
  view.CopyDisplaySettings(clean);
}

}  // namespace app
