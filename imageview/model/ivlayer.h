#pragma once
// TIVLayer: one layer of the image view: its display properties and its
// picture. Default member values are those of a newly created layer.

#include "ivbitmap.h"
#include "ivtypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iv {

struct TIVLayerMagnification {
  bool Enabled = false;
  double Rate = 2.0;
  TIVMagnifyStyle Style = TIVMagnifyStyle::ivmRectangle;
  TIVMagnifySource Source = TIVMagnifySource::ivmCanvas;
};

class TIVLayer {
 public:
  TIVLayer();
  TIVLayer(const TIVLayer&) = delete;
  TIVLayer& operator=(const TIVLayer&) = delete;

  // Back to the values of a new layer; the first layer of a view also gets
  // VisibleBox false and Locked true. ResampleFilter, UseResampleFilter and
  // Name are kept, as a view reset keeps them.
  void ResetProperties(bool firstLayer);
  // Replaces the user data; a length of 0 or less leaves no bytes.
  void SetUserData(std::vector<uint8_t> bytes);

  bool Visible = true;
  bool VisibleBox = true;
  int32_t Transparency = 255;
  double Opacity = 1.0;
  int32_t PosX = 0;
  int32_t PosY = 0;
  bool Cropped = false;
  bool Locked = false;
  TIVLayerMagnification Magnify;
  TIVRenderOperation Operation = TIVRenderOperation::ivlNormal;
  int32_t ResizedWidth = 0;
  int32_t ResizedHeight = 0;
  TResampleFilter ResampleFilter = TResampleFilter::rfNone;
  bool UseResampleFilter = false;
  std::string Name;  // 8-bit text, stored as is
  // Byte count of UserData as stored; a value of 0 or less means no bytes
  // (a negative count is kept as it was read).
  int32_t UserDataLen = 0;
  std::vector<uint8_t> UserData;
  bool IsMask = false;
  bool Selectable = true;
  bool DrawOuter = false;
  TIVBox ClientAreaBox;

  std::unique_ptr<TIVBitmap> Bitmap;
};

}  // namespace iv
