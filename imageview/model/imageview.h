#pragma once
// TImageView: the headless model of the image view. It holds the layers and
// the current picture, the selection (mask, outline polygon, flag), the zoom
// and the scroll offsets for a given outer size, every display setting the
// view state stream carries, and the paint and update locks. A widget draws
// it and routes input to it; everything here works without a display.

#include "ivbitmap.h"
#include "ivlayer.h"
#include "ivmask.h"
#include "ivtypes.h"

#include <QObject>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vs {
struct TViewStateAccess;
}

namespace iv {

// The outline of the selection, in picture pixels. The vertex
// (kPolygonSeparator, kPolygonSeparator) separates one closed polygon from
// the next. The interactive rectangle is the vertices' bounding rectangle
// with an exclusive right and bottom.
struct TIVPolySel {
  static constexpr int32_t kPolygonSeparator = 1048575;
  std::vector<TIVPoint> Points;
  int32_t RX1 = 0, RY1 = 0, RX2 = 0, RY2 = 0;
  bool DrawEnabled = true;
};

class TImageView : public QObject {
  Q_OBJECT

 public:
  explicit TImageView(QObject* parent = nullptr);
  ~TImageView() override;

  // ---- Picture and layers -------------------------------------------------
  // The current layer's bitmap; never null.
  TIVBitmap* IVBitmap();
  const TIVBitmap* IVBitmap() const;
  // The view's empty test: the picture has no more than one pixel each way
  // (the 1 x 1 picture of a reset counts as empty).
  bool IsEmpty() const;

  int LayersCount() const;
  TIVLayer& GetLayer(int index);
  const TIVLayer& GetLayer(int index) const;
  int LayersCurrent() const { return fLayersCurrent; }
  // Makes layer `index` current (an invalid index does nothing). While
  // fLayersSelectConstrains is set an unselectable layer is passed over for
  // the nearest selectable layer below it, or layer 0. An existing
  // selection is carried over to the new current layer.
  void SetLayersCurrent(int index);
  TIVLayer& CurrentLayer();
  // Appends a layer with the new-layer values and a bitmap of the current
  // bitmap's size and format filled with the background colour (no alpha),
  // makes it current and returns its index.
  int LayersAdd();
  // Frees layer `index` (and the layer above it when that is a mask layer)
  // when at least two layers exist; keeps the current index valid.
  void LayersRemove(int index);
  // While set, SetLayersCurrent passes over unselectable layers.
  bool LayersSelectConstrains() const { return fLayersSelectConstrains; }
  void SetLayersSelectConstrains(bool value) { fLayersSelectConstrains = value; }

  QRgb Background() const { return fBackground; }
  void SetBackground(QRgb color);

  // Empty 1 x 1 picture of the background colour, one layer, nothing
  // selected, zoom 100 %, offsets 0, picture centred both ways. Selection
  // options, mouse settings and zoom filter stay.
  void ResetState();
  // Takes in a picture changed behind the view's back: selection mask size,
  // scroll range, offsets clamped, repaint (unless painting is locked).
  void Update();
  // Takes the pictures, the layers, the selection and the display settings
  // a view state carries from `source`, a view that read them on a thread
  // of its own, as if they had been read into this view: the settings go
  // in the order the view state reader applies them, so the offsets are
  // clamped to this view's scroll range. `source` gets this view's layers
  // and selection in exchange. The saved-selection stack, the outer size,
  // the background and the handlers stay.
  void TakeContent(TImageView& source);
  // Sets the display settings a view state carries, zoom and offsets
  // included, to those of `source`, in the order the view state reader
  // applies them; the pictures and how they are stored stay.
  void CopyDisplaySettings(const TImageView& source);

  // ---- Geometry -------------------------------------------------------------
  // Outer size of the control in screen pixels (scroll bars included).
  void SetBounds(int32_t outerWidth, int32_t outerHeight);
  int32_t Width() const { return fOuterWidth; }
  int32_t Height() const { return fOuterHeight; }
  // Thickness of a scroll bar when shown.
  void SetScrollBarExtent(int32_t extent);
  int32_t ScrollBarExtent() const { return fScrollBarExtent; }
  // Border width on one side (0: the view is flat, without a border).
  int32_t FrameWidth() const { return 0; }
  bool HorzScrollBarVisible() const;
  bool VertScrollBarVisible() const;
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;

  // ---- Zoom -----------------------------------------------------------------
  double ZoomX() const { return fZoomX; }
  double ZoomY() const { return fZoomY; }
  // Sets both axes. A value of 0 or less (or not a number) is ignored, as is
  // a value equal to both current zooms. The picture point under the centre
  // of the client area stays under it as far as the scroll range allows.
  void SetZoom(double zoom);
  void SetZoomX(double zoom);
  void SetZoomY(double zoom);
  // One step on the zoom grid 1, 5, 10 .. 25, 50 .. 300, 400 .. with the
  // whole-picture stop.
  void ZoomIn();
  void ZoomOut();
  // The zoom ZoomOut sets.
  double ZoomOutStep() const;
  // The zoom at which the whole picture fits the outer size.
  double WholePictureZoom() const;
  void Fit();
  void FitToWidth();
  void FitToHeight();
  // Raised by the widget for zooming by mouse click or wheel; carry the new
  // zoom (OnZoomIn, OnZoomOut).
  std::function<void(double& newZoom)> OnZoomIn;
  std::function<void(double& newZoom)> OnZoomOut;

  // ---- Scrolling ------------------------------------------------------------
  // Offsets in display pixels of the zoomed picture.
  int32_t ViewX() const { return fViewX; }
  int32_t ViewY() const { return fViewY; }
  // Clamped to 0 .. the largest offset; writing the current value does
  // nothing; a change repaints (unless painting is locked).
  void SetViewX(int32_t value);
  void SetViewY(int32_t value);
  int32_t MaxViewX() const;
  int32_t MaxViewY() const;
  // Size of the zoomed picture in display pixels.
  int32_t ZoomedWidth() const;
  int32_t ZoomedHeight() const;
  // Where the picture's top-left corner lies in client coordinates when the
  // picture is smaller than the client area (alignment), else 0.
  int32_t PictureOffsetX() const;
  int32_t PictureOffsetY() const;
  // The view at one zoom: the zoomed picture, the client area, the offsets
  // into the zoomed picture and where the picture's corner lies in client
  // coordinates (display pixels).
  struct Placement {
    int32_t zoomedWidth = 0, zoomedHeight = 0, clientWidth = 0, clientHeight = 0;
    int32_t viewX = 0, viewY = 0;
    int32_t pictureOffsetX = 0, pictureOffsetY = 0;
    bool operator==(const Placement&) const = default;
  };
  // The view as it is.
  Placement CurrentPlacement() const;
  // The view as a zoom to zoomX, zoomY leaves it: the picture point under
  // the client's centre stays there as far as the scroll range allows.
  Placement ZoomPlacement(double zoomX, double zoomY) const;
  // Client coordinates to picture coordinates and back (fractional).
  double ClientToBitmapX(double x) const;
  double ClientToBitmapY(double y) const;
  double BitmapToClientX(double x) const;
  double BitmapToClientY(double y) const;
  // The visible part of the picture in picture pixels, inclusive edges.
  TIVRect VisibleBitmapRect() const;

  // ---- Selection ------------------------------------------------------------
  // Replacing selection of columns x1..x2-1 and lines y1..y2-1 (exclusive
  // right and bottom): nothing changes when x1 = x2 or y1 = y2 in the call;
  // the corners are ordered, x1 clamped to 0..W-1, y1 to 0..H-1, x2 to
  // 0..W, y2 to 0..H; an empty result selects nothing. Offsets and zoom do
  // not change; repaints unless painting is locked.
  void Select(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DeSelect();
  bool Selected() const { return fSel; }
  bool VisibleSelection() const;
  // Inclusive edges; 2147483647, 2147483647, 0, 0 when nothing is selected.
  int32_t SelX1() const;
  int32_t SelY1() const;
  int32_t SelX2() const;
  int32_t SelY2() const;
  // x, y, width, height of the selection; (0, 0, W, H) when none.
  TIVBox SelectedRect() const;
  // Moves the whole selection (polygon held inside the picture, mask pixels
  // held inside the mask, bounding box brought up to date).
  void MoveSelection(int32_t offsetX, int32_t offsetY);
  void AnimPolygonClear();

  TIVMask& SelectionMask() { return fSelectionMask; }
  const TIVMask& SelectionMask() const { return fSelectionMask; }
  TIVPolySel& PolySel() { return fHPolySel; }
  const TIVPolySel& PolySel() const { return fHPolySel; }
  // Bits per pixel (1 or 8) of the masks the view makes from now on.
  int32_t SelectionMaskDepth() const { return fSelectionMaskDepth; }
  void SetSelectionMaskDepth(int32_t value) { fSelectionMaskDepth = value; }

  // Depth of the saved-selection stack (vs::SaveSelection, vs::RestoreSelection).
  int SavedSelectionsCount() const { return static_cast<int>(fSavedSelection.size()); }

  void LockUpdate();
  void UnLockUpdate();
  int UpdateLockCount() const { return fUpdateLock; }

  // ---- Paint lock -------------------------------------------------------------
  void LockPaint();
  // Never below 0; reaching 0 performs Update.
  void UnLockPaint();
  int PaintLockCount() const { return fPaintLock; }

  // ---- Display settings carried by the view state -----------------------------
  bool LegacyBitmap() const { return fLegacyBitmap; }
  // Moves every layer's picture between platform-held and memory storage.
  void SetLegacyBitmap(bool value);
  TIVHAlign ImageHorizAlignment() const { return fHAlign; }
  void SetImageHorizAlignment(TIVHAlign value);
  TIVVAlign ImageVertAlignment() const { return fVAlign; }
  void SetImageVertAlignment(TIVVAlign value);
  TResampleFilter ZoomFilter() const { return fZoomFilter; }
  void SetZoomFilter(TResampleFilter value);
  TIVBackgroundStyle BackgroundStyle() const { return fBackgroundStyle; }
  void SetBackgroundStyle(TIVBackgroundStyle value);
  bool DisplayGrid() const { return fDisplayGrid; }
  void SetDisplayGrid(bool value);
  // Stored and restored with the view state; the model does not act on them.
  bool AutoFit() const { return fAutoFit; }
  void SetAutoFit(bool value) { fAutoFit = value; }
  bool AutoStretch() const { return fAutoStretch; }
  void SetAutoStretch(bool value) { fAutoStretch = value; }
  bool AutoShrink() const { return fAutoShrink; }
  void SetAutoShrink(bool value) { fAutoShrink = value; }
  TIVSelectionOptions SelectionOptions() const { return fSelectionOptions; }
  void SetSelectionOptions(TIVSelectionOptions value);
  TIVMouseInteractItems MouseInteract() const { return fMouseInteract; }
  // Keeps the rule that conflicting interaction members do not stand
  // together (the selecting members exclude each other; the last wins).
  void SetMouseInteract(TIVMouseInteractItems value);
  bool ScrollBarsAlwaysVisible() const { return fScrollBarsAlwaysVisible; }
  void SetScrollBarsAlwaysVisible(bool value);
  bool EnableAlphaChannel() const { return fEnableAlphaChannel; }
  void SetEnableAlphaChannel(bool value);
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value);

  // Settings that are not stored in the view state.
  bool EnableInteractionHints = true;
  TIVMouseWheelAction MouseWheelAction = TIVMouseWheelAction::ivmwZoom;
  TIVMouseWheelStep MouseWheelStep = TIVMouseWheelStep::ivmwPercentage;
  int32_t MouseWheelValue = 8;
  int32_t HorzScrollLineStep = 1;
  int32_t VertScrollLineStep = 1;

 signals:
  // Something visible changed; the widget repaints. Not raised while
  // painting is locked.
  void repaintNeeded();
  // The scroll range, the scroll bars or the offsets changed.
  void geometryChanged();

 private:
  // The view state reader restores the selection flag as stored and keeps
  // the saved-selection stack.
  friend struct vs::TViewStateAccess;

  // What the scroll bars and offsets depend on, to tell a real change.
  struct Geometry {
    int32_t zoomedWidth = 0, zoomedHeight = 0, clientWidth = 0, clientHeight = 0;
    int32_t viewX = 0, viewY = 0;
    bool operator==(const Geometry&) const = default;
  };

  void Changed();
  void RecomputeGeometry();
  // Which scroll bars the current picture, zoom and outer size call for.
  void ScrollBarsNeeded(bool& horz, bool& vert) const;
  // Which scroll bars a zoomed picture of this size calls for.
  void ScrollBarsFor(int32_t zoomedWidth, int32_t zoomedHeight, bool& horz, bool& vert) const;
  // The picture's corner in client coordinates for the space the client
  // leaves beside the zoomed picture (none when it is 0 or less).
  int32_t AlignedOffsetX(int32_t space) const;
  int32_t AlignedOffsetY(int32_t space) const;
  // Sizes the selection mask to the current picture, keeping what fits.
  void SyncMaskToPicture();
  // Moves the selection by (dx, dy) into the current layer's picture.
  void CarrySelection(int32_t dx, int32_t dy);
  // Sets both zooms, keeping the picture point under the client centre.
  void ApplyZoom(double zoomX, double zoomY);

  std::vector<std::unique_ptr<TIVLayer>> fLayers;
  int fLayersCurrent = 0;
  bool fLayersSelectConstrains = false;
  QRgb fBackground = 0xFFF0F0F0;

  int32_t fOuterWidth = 0;
  int32_t fOuterHeight = 0;
  int32_t fScrollBarExtent = 17;
  double fZoomX = 100.0;
  double fZoomY = 100.0;
  int32_t fViewX = 0;
  int32_t fViewY = 0;

  TIVMask fSelectionMask;
  TIVPolySel fHPolySel;
  bool fSel = false;
  int32_t fSelectionMaskDepth = 1;
  // Each entry is one selection block.
  std::vector<std::vector<uint8_t>> fSavedSelection;
  int fUpdateLock = 0;
  int fPaintLock = 0;

  bool fLegacyBitmap = true;
  TIVHAlign fHAlign = TIVHAlign::ivhCenter;
  TIVVAlign fVAlign = TIVVAlign::ivvCenter;
  TResampleFilter fZoomFilter = TResampleFilter::rfLanczos3;
  TIVBackgroundStyle fBackgroundStyle = TIVBackgroundStyle::ivbsSolid;
  bool fDisplayGrid = false;
  bool fAutoFit = false;
  bool fAutoStretch = false;
  bool fAutoShrink = false;
  TIVSelectionOptions fSelectionOptions = 0;
  TIVMouseInteractItems fMouseInteract = miSelect;
  bool fScrollBarsAlwaysVisible = false;
  bool fEnableAlphaChannel = true;
  TScrollStyle fScrollBars = TScrollStyle::ssBoth;
  Geometry fLastGeometry;
};

}  // namespace iv
