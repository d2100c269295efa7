/*
 * Resets a layer to the properties of a new layer and replaces its user data, keeping the stored
 * length equal to the byte count.
 */
#include "ivlayer.h"

namespace iv {

TIVLayer::TIVLayer() : Bitmap(std::make_unique<TIVBitmap>()) {}

void TIVLayer::ResetProperties(bool firstLayer) {
  Visible = true;
  VisibleBox = !firstLayer;
  Transparency = 255;
  Opacity = 1.0;
  PosX = 0;
  PosY = 0;
  Cropped = false;
  Locked = firstLayer;
  Magnify = TIVLayerMagnification{};
  Operation = TIVRenderOperation::ivlNormal;
  ResizedWidth = 0;
  ResizedHeight = 0;
  UserDataLen = 0;
  UserData.clear();
  IsMask = false;
  Selectable = true;
  DrawOuter = false;
  ClientAreaBox = TIVBox{};
}

void TIVLayer::SetUserData(std::vector<uint8_t> bytes) {
  UserData = std::move(bytes);
  // The length is recomputed from the bytes, so a negative count read earlier is overwritten here.
  UserDataLen = static_cast<int32_t>(UserData.size());
}

}  // namespace iv
