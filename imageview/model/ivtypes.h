#pragma once
// Enumerations and option sets of the image view. Their ordinals and bit
// positions are part of the view state file format: never reorder them.

#include <cstdint>
#include <limits>

namespace iv {

constexpr int32_t kNoSelection = std::numeric_limits<int32_t>::max();

enum class TIVPixelFormat : uint8_t {
  ivnull = 0,
  iv1g = 1,
  iv8p = 2,
  iv8g = 3,
  iv16g = 4,
  iv24RGB = 5,
  iv32f = 6,
  ivCMYK = 7,
  iv48RGB = 8,
  ivCIELab = 9,
  iv32RGB = 10,
};
constexpr int kPixelFormatCount = 11;

// Where a bitmap keeps its pixels. ivTBitmap stands for a "platform-held"
// bitmap: only the formats a desktop bitmap can hold are accepted.
enum class TIVLocation : uint8_t { ivMemory = 0, ivFile = 1, ivTBitmap = 2 };

enum class TIVHAlign : uint8_t { ivhLeft = 0, ivhCenter = 1, ivhRight = 2 };
enum class TIVVAlign : uint8_t { ivvTop = 0, ivvCenter = 1, ivvBottom = 2 };
enum class TScrollStyle : uint8_t { ssNone = 0, ssHorizontal = 1, ssVertical = 2, ssBoth = 3 };

enum class TResampleFilter : uint8_t {
  rfNone, rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell, rfNearest,
  rfLinear, rfFastLinear, rfBilinear, rfBicubic, rfProjectBW, rfProjectWB,
  rfWICNearestNeighbor, rfWICLinear, rfWICCubic, rfWICFant,
};
constexpr int kResampleFilterCount = 18;

enum class TIVBackgroundStyle : uint8_t {
  ivbsSolid, ivbsHorizontal, ivbsVertical, ivbsFDiagonal, ivbsBDiagonal, ivbsCross,
  ivbsDiagCross, ivbsChessboard, ivbsDiagonals, ivbsCropped, ivbsCropShadow,
  ivbsGradient, ivbsSoftShadow, ivbsPhotoLike,
};
constexpr int kBackgroundStyleCount = 14;

enum class TIVRenderOperation : uint8_t {
  ivlNormal, ivlAdd, ivlSub, ivlDiv, ivlMul, ivlOR, ivlAND, ivlXOR, ivlMAX, ivlMIN,
  ivlAverage, ivlScreen, ivlNegation, ivlExclusion, ivlOverlay, ivlHardLight, ivlSoftLight,
  ivlXFader, ivlColorEdge, ivlColorBurn, ivlInverseColorDodge, ivlInverseColorBurn,
  ivlSoftDodge, ivlSoftBurn, ivlReflect, ivlGlow, ivlFreeze, ivlEat, ivlSubtractive,
  ivlInterpolation, ivlStamp, ivlRed, ivlGreen, ivlBlue, ivlHue, ivlSaturation, ivlColor,
  ivlLuminosity, ivlStereoBW, ivlStereoColor, ivlStereoColorDubois, ivlStereoEven,
  ivlStereoOdd, ivlLuminosity2,
};
constexpr int kRenderOperationCount = 44;

enum class TIVMagnifyStyle : uint8_t { ivmRectangle = 0, ivmEllipse = 1 };
enum class TIVMagnifySource : uint8_t { ivmBackgroundLayer = 0, ivmCanvas = 1 };

// How a selection read from a stream is fitted to the current picture.
enum class TIVRSOptions : uint8_t { ivrsNone = 0, ivrsMoveToAdapt = 1, ivrsSyncLayers = 2 };

// What the mouse wheel does and how its step is measured.
enum class TIVMouseWheelAction : uint8_t { ivmwNone, ivmwZoom, ivmwVScroll, ivmwHScroll };
enum class TIVMouseWheelStep : uint8_t { ivmwPixels, ivmwPercentage };

// Selection options: a 16-bit set, bit i for the member of ordinal i.
using TIVSelectionOptions = uint16_t;
constexpr TIVSelectionOptions ivsoAnimated = 1u << 0;
constexpr TIVSelectionOptions ivsoSizeable = 1u << 1;
constexpr TIVSelectionOptions ivsoMoveable = 1u << 2;
constexpr TIVSelectionOptions ivsoFilled = 1u << 3;
constexpr TIVSelectionOptions ivsoCutBorders = 1u << 4;
constexpr TIVSelectionOptions ivsoMarkOuter = 1u << 5;
constexpr TIVSelectionOptions ivsoCanScroll = 1u << 6;
constexpr TIVSelectionOptions ivsoSelectTranspLayers = 1u << 7;
constexpr TIVSelectionOptions ivsoRightButtonSelectLayers = 1u << 8;
constexpr TIVSelectionOptions ivsoRightButtonTerminatePolySelect = 1u << 9;
constexpr TIVSelectionOptions ivsoDisableOneClickDeselect = 1u << 10;
constexpr TIVSelectionOptions ivsoDisableNewSelection = 1u << 11;
constexpr TIVSelectionOptions kSelectionOptionsMask = 0x0FFF;

// Mouse interaction: a 16-bit set, bit i for the member of ordinal i.
using TIVMouseInteractItems = uint16_t;
constexpr TIVMouseInteractItems miZoom = 1u << 0;
constexpr TIVMouseInteractItems miScroll = 1u << 1;
constexpr TIVMouseInteractItems miSelect = 1u << 2;
constexpr TIVMouseInteractItems miSelectPolygon = 1u << 3;
constexpr TIVMouseInteractItems miSelectCircle = 1u << 4;
constexpr TIVMouseInteractItems miSelectZoom = 1u << 5;
constexpr TIVMouseInteractItems miSelectMagicWand = 1u << 6;
constexpr TIVMouseInteractItems miSelectLasso = 1u << 7;
constexpr TIVMouseInteractItems miMoveLayers = 1u << 8;
constexpr TIVMouseInteractItems miResizeLayers = 1u << 9;
constexpr TIVMouseInteractItems miRotateLayers = 1u << 10;
constexpr TIVMouseInteractItems miMovingScroll = 1u << 11;
constexpr TIVMouseInteractItems kMouseInteractMask = 0x0FFF;

// A rectangle given by inclusive edges, as the view reports picture areas.
struct TIVRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const TIVRect&) const = default;
};

// A rectangle given by its left, top, width and height.
struct TIVBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TIVBox&) const = default;
};

struct TIVPoint {
  int32_t x = 0, y = 0;
  bool operator==(const TIVPoint&) const = default;
};

}  // namespace iv
