/*
 * Holds the view's state apart from any display: layers with a current index, the selection as
 * mask plus outline polygon plus flag, and zoom and scroll offsets worked out against an outer
 * size and scroll bar extent. Setters change a field and call Changed, which emits repaintNeeded
 * unless a paint or update lock is held. Those that can move the scroll range also go through
 * RecomputeGeometry, which clamps the offsets and emits geometryChanged only when the Geometry
 * tuple differs from the last one. Update is the full pass: mask sized to the picture, then
 * geometry, then repaint. Both lock counters nest, and the last unlock runs Update.
 */
#include "imageview.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace iv {
namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// NaN, zero and negatives all fail v > 0 and give 0. Values at or above the int32 maximum saturate
// before llround sees them, so it never overflows. For example, 499.5 rounds away from zero to
// 500.
int32_t ClampToInt32(double v) {
  if (!(v > 0)) return 0;
  return v >= kInt32Max ? kInt32Max : static_cast<int32_t>(std::llround(v));
}

// A picture length in display pixels at `zoom` percent.
int32_t ZoomedLength(int32_t length, double zoom) { return ClampToInt32(length * zoom / 100.0); }

// Callers pass a maximum of 0 or more, as std::clamp needs lo <= hi.
int32_t ClampOffset(int64_t v, int32_t maximum) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, maximum));
}

// Of the members of `group` in `value`, only one stands: one that `previous`
// did not hold wins over one it held; among equals the highest ordinal wins.
TIVMouseInteractItems KeepOneOf(TIVMouseInteractItems value, TIVMouseInteractItems group,
                                TIVMouseInteractItems previous) {
  const unsigned members = value & group;
  if (std::popcount(members) <= 1) return value;
  unsigned candidates = members & ~static_cast<unsigned>(previous);
  // No member is new, because all were already held: every member competes, and the highest
  // ordinal wins.
  if (candidates == 0) candidates = members;
  // bit_width is the highest set bit's position plus one, so this keeps that bit alone. With value
  // holding miSelect and miSelectLasso and previous holding miSelect, candidates is the lasso bit
  // only, and it stays.
  const unsigned keep = 1u << (std::bit_width(candidates) - 1);
  return static_cast<TIVMouseInteractItems>((value & ~group) | keep);
}

constexpr TIVMouseInteractItems kSelectingMembers =
    miSelect | miSelectPolygon | miSelectCircle | miSelectZoom | miSelectMagicWand | miSelectLasso;
// miSelectZoom is in both groups, so it is checked against miZoom after the selecting group has
// been cut to one member.
constexpr TIVMouseInteractItems kZoomingMembers = miZoom | miSelectZoom;

// One step of the zoom grid 1, 5 .. 25, 50 .. 300, 400 ...; `up` rounds
// towards larger zooms. Computed in floating point so that no zoom overflows.
double GridStep(double zoom, bool up) {
  // Starting from zoom ± 1 moves an exact grid value off itself, so the step always advances. 100
  // up gives v 101, base 100, result 125. 100 down gives v 99, base 75.
  const double v = up ? zoom + 1 : zoom - 1;
  // The step size depends on v's band. 300 up gives v 301, step 100, result 400. 300 down gives v
  // 299, step 25, result 275. 1 up gives v 2, base 0, result 5.
  const double step = v < 26 ? 5 : v < 300 ? 25 : 100;
  const double base = std::trunc(std::trunc(v) / step) * step;
  return up ? base + step : base;
}

}  // namespace

// One layer must exist before ResetState, which erases from begin() + 1 and indexes fLayers[0].
TImageView::TImageView(QObject* parent) : QObject(parent) {
  fLayers.push_back(std::make_unique<TIVLayer>());
  ResetState();
}

TImageView::~TImageView() = default;

// ---- Picture and layers -----------------------------------------------------

TIVBitmap* TImageView::IVBitmap() { return CurrentLayer().Bitmap.get(); }
const TIVBitmap* TImageView::IVBitmap() const { return fLayers[fLayersCurrent]->Bitmap.get(); }

bool TImageView::IsEmpty() const {
  const TIVBitmap* b = IVBitmap();
  return b->Width() <= 1 && b->Height() <= 1;
}

int TImageView::LayersCount() const { return static_cast<int>(fLayers.size()); }
// at() throws std::out_of_range for a bad index, whereas SetLayersCurrent ignores one.
TIVLayer& TImageView::GetLayer(int index) { return *fLayers.at(static_cast<size_t>(index)); }
const TIVLayer& TImageView::GetLayer(int index) const { return *fLayers.at(static_cast<size_t>(index)); }
TIVLayer& TImageView::CurrentLayer() { return *fLayers[fLayersCurrent]; }

void TImageView::SetLayersCurrent(int index) {
  if (index < 0 || index >= LayersCount()) return;
  if (fLayersSelectConstrains)
    while (index > 0 && !fLayers[index]->Selectable) --index;
  if (index == fLayersCurrent) return;
  const TIVLayer& from = CurrentLayer();
  const TIVLayer& to = *fLayers[index];
  // The position difference is taken in 64 bits and clamped to ±int32 max, since two int32
  // positions can differ by more than an int32 holds.
  const int64_t dx = static_cast<int64_t>(from.PosX) - to.PosX;
  const int64_t dy = static_cast<int64_t>(from.PosY) - to.PosY;
  // The index changes before CarrySelection, which sizes the mask to IVBitmap() and so must see
  // the new current layer.
  fLayersCurrent = index;
  if (fSel)
    CarrySelection(static_cast<int32_t>(std::clamp<int64_t>(dx, -kInt32Max, kInt32Max)),
                   static_cast<int32_t>(std::clamp<int64_t>(dy, -kInt32Max, kInt32Max)));
  Update();
}

int TImageView::LayersAdd() {
  auto layer = std::make_unique<TIVLayer>();
  TIVBitmap& bitmap = *layer->Bitmap;
  bitmap.SetLocation(fLegacyBitmap ? TIVLocation::ivTBitmap : TIVLocation::ivMemory);
  const TIVBitmap& current = *IVBitmap();
  // A failed Allocate skips the palette copy and the fill; the layer is appended either way.
  if (bitmap.Allocate(current.Width(), current.Height(), current.PixelFormat())) {
    if (current.PixelFormat() == TIVPixelFormat::iv8p) bitmap.SetPalette(current.Palette());
    bitmap.Fill(fBackground);
  }
  fLayers.push_back(std::move(layer));
  const int index = LayersCount() - 1;
  // With constraints on, an unselectable new layer can leave a lower layer current; the new
  // layer's index is still returned.
  SetLayersCurrent(index);
  return index;
}

void TImageView::LayersRemove(int index) {
  const int count = LayersCount();
  if (count < 2 || index < 0 || index >= count) return;
  // A mask layer goes with the layer beneath it, as long as one layer stays.
  const int removed = (index + 1 < count && fLayers[index + 1]->IsMask && count > 2) ? 2 : 1;
  fLayers.erase(fLayers.begin() + index, fLayers.begin() + index + removed);
  // If the current index is above the erased range, it shifts down by the count removed. If it was
  // inside the range, it falls to index, or to the last layer when the range was at the top. For
  // example, with 4 layers, removing 2 with mask 3 and current 3 gives min(2, 1) = 1.
  if (fLayersCurrent >= index + removed)
    fLayersCurrent -= removed;
  else if (fLayersCurrent >= index)
    fLayersCurrent = std::min(index, LayersCount() - 1);
  Update();
}

void TImageView::SetBackground(QRgb color) {
  if (color == fBackground) return;
  fBackground = color;
  Changed();
}

void TImageView::ResetState() {
  // Layer 0's object stays, and only its bitmap is replaced.
  fLayers.erase(fLayers.begin() + 1, fLayers.end());
  fLayersCurrent = 0;
  TIVLayer& layer = *fLayers[0];
  layer.ResetProperties(true);
  layer.Bitmap = std::make_unique<TIVBitmap>();
  layer.Bitmap->SetLocation(fLegacyBitmap ? TIVLocation::ivTBitmap : TIVLocation::ivMemory);
  if (layer.Bitmap->Allocate(1, 1, TIVPixelFormat::iv24RGB)) layer.Bitmap->Fill(fBackground);

  fSel = false;
  fHPolySel = TIVPolySel{};
  // The 1 x 1 mask matches the reset picture, so SyncMaskToPicture in the Update below finds
  // nothing to change.
  fSelectionMask.AllocateBits(1, 1, fSelectionMaskDepth);

  fZoomX = fZoomY = 100.0;
  fViewX = fViewY = 0;
  fHAlign = TIVHAlign::ivhCenter;
  fVAlign = TIVVAlign::ivvCenter;
  Update();
}

void TImageView::Update() {
  // While an update lock is held nothing runs; the final UnLockUpdate calls Update.
  if (fUpdateLock > 0) return;
  SyncMaskToPicture();
  RecomputeGeometry();
  Changed();
}

void TImageView::TakeContent(TImageView& source) {
  // The paint lock holds repaintNeeded back through the swaps, the Update and every setter below.
  // UnLockPaint then runs one final Update.
  LockPaint();
  std::swap(fLayers, source.fLayers);
  std::swap(fLayersCurrent, source.fLayersCurrent);
  fSelectionMask.Swap(source.fSelectionMask);
  std::swap(fHPolySel, source.fHPolySel);
  std::swap(fSel, source.fSel);
  std::swap(fSelectionMaskDepth, source.fSelectionMaskDepth);
  fLegacyBitmap = source.fLegacyBitmap;  // the pictures are stored so already
  Update();
  // This runs after Update, so the new picture's scroll range is in place before SetViewX and
  // SetViewY clamp the copied offsets.
  CopyDisplaySettings(source);
  UnLockPaint();
  // source now holds this view's old layers, and this brings its mask and geometry in line with
  // them.
  source.Update();
}

void TImageView::CopyDisplaySettings(const TImageView& source) {
  LockPaint();
  SetImageHorizAlignment(source.fHAlign);
  SetImageVertAlignment(source.fVAlign);
  // Zooms come before the offsets: ApplyZoom recentres the view, and the source's offsets then
  // replace that result, clamped to the new range.
  SetZoomX(source.fZoomX);
  SetZoomY(source.fZoomY);
  SetViewX(source.fViewX);
  SetViewY(source.fViewY);
  SetZoomFilter(source.fZoomFilter);
  SetBackgroundStyle(source.fBackgroundStyle);
  SetDisplayGrid(source.fDisplayGrid);
  // These three are copied directly, since the model does not act on them.
  fAutoFit = source.fAutoFit;
  fAutoStretch = source.fAutoStretch;
  fAutoShrink = source.fAutoShrink;
  SetSelectionOptions(source.fSelectionOptions);
  SetMouseInteract(source.fMouseInteract);
  SetScrollBarsAlwaysVisible(source.fScrollBarsAlwaysVisible);
  SetEnableAlphaChannel(source.fEnableAlphaChannel);
  SetScrollBars(source.fScrollBars);
  UnLockPaint();
}

// ---- Geometry -----------------------------------------------------------------

void TImageView::SetBounds(int32_t outerWidth, int32_t outerHeight) {
  // Negative sizes count as 0.
  outerWidth = std::max(outerWidth, 0);
  outerHeight = std::max(outerHeight, 0);
  if (outerWidth == fOuterWidth && outerHeight == fOuterHeight) return;
  fOuterWidth = outerWidth;
  fOuterHeight = outerHeight;
  RecomputeGeometry();
  Changed();
}

void TImageView::SetScrollBarExtent(int32_t extent) {
  extent = std::max(extent, 0);
  if (extent == fScrollBarExtent) return;
  fScrollBarExtent = extent;
  RecomputeGeometry();
  Changed();
}

void TImageView::ScrollBarsNeeded(bool& horz, bool& vert) const {
  ScrollBarsFor(ZoomedWidth(), ZoomedHeight(), horz, vert);
}

void TImageView::ScrollBarsFor(int32_t zw, int32_t zh, bool& horz, bool& vert) const {
  const bool canH = fScrollBars == TScrollStyle::ssHorizontal || fScrollBars == TScrollStyle::ssBoth;
  const bool canV = fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth;
  // Bars follow the scroll style alone, whatever the picture size.
  if (fScrollBarsAlwaysVisible) {
    horz = canH;
    vert = canV;
    return;
  }
  // A bar shown on one side narrows the space on the other.
  horz = canH && zw > fOuterWidth;
  vert = canV && zh > fOuterHeight - (horz ? fScrollBarExtent : 0);
  horz = canH && zw > fOuterWidth - (vert ? fScrollBarExtent : 0);
  vert = canV && zh > fOuterHeight - (horz ? fScrollBarExtent : 0);
}

bool TImageView::HorzScrollBarVisible() const {
  bool h, v;
  ScrollBarsNeeded(h, v);
  return h;
}

bool TImageView::VertScrollBarVisible() const {
  bool h, v;
  ScrollBarsNeeded(h, v);
  return v;
}

int32_t TImageView::ClientWidth() const {
  return std::max(0, fOuterWidth - (VertScrollBarVisible() ? fScrollBarExtent : 0));
}

int32_t TImageView::ClientHeight() const {
  return std::max(0, fOuterHeight - (HorzScrollBarVisible() ? fScrollBarExtent : 0));
}

// ---- Zoom ---------------------------------------------------------------------

TImageView::Placement TImageView::CurrentPlacement() const {
  return {ZoomedWidth(),    ZoomedHeight(),   ClientWidth(), ClientHeight(), fViewX, fViewY,
          PictureOffsetX(), PictureOffsetY()};
}

TImageView::Placement TImageView::ZoomPlacement(double zoomX, double zoomY) const {
  // The centre is taken in picture coordinates at the current zoom and offsets, before anything
  // changes.
  const double centreX = ClientToBitmapX(ClientWidth() / 2.0);
  const double centreY = ClientToBitmapY(ClientHeight() / 2.0);
  Placement place;
  place.zoomedWidth = ZoomedLength(IVBitmap()->Width(), zoomX);
  place.zoomedHeight = ZoomedLength(IVBitmap()->Height(), zoomY);
  bool horz, vert;
  // The bars are worked out for the target size, because the client area at the new zoom depends
  // on them.
  ScrollBarsFor(place.zoomedWidth, place.zoomedHeight, horz, vert);
  place.clientWidth = std::max(0, fOuterWidth - (vert ? fScrollBarExtent : 0));
  place.clientHeight = std::max(0, fOuterHeight - (horz ? fScrollBarExtent : 0));
  auto offset = [](double centre, double zoom, int32_t client, int32_t zoomed) {
    const int32_t maximum = std::max(0, zoomed - client);
    // This is the offset that brings the centre point back to the client middle. A centre of 200
    // at 150 % with client 400 gives 300 - 200 = 100, which is then clamped to 0..zoomed - client.
    const double v = centre * zoom / 100.0 - client / 2.0;
    // A non-finite v gives 0. Clamping in double before llround keeps out-of-range values away
    // from it.
    return std::isfinite(v) ? ClampOffset(std::llround(std::clamp(v, 0.0, double(maximum))), maximum)
                            : 0;
  };
  place.viewX = offset(centreX, zoomX, place.clientWidth, place.zoomedWidth);
  place.viewY = offset(centreY, zoomY, place.clientHeight, place.zoomedHeight);
  place.pictureOffsetX = AlignedOffsetX(place.clientWidth - place.zoomedWidth);
  place.pictureOffsetY = AlignedOffsetY(place.clientHeight - place.zoomedHeight);
  return place;
}

void TImageView::ApplyZoom(double zoomX, double zoomY) {
  // The placement reads the old zoom and offsets, so it must be computed before the fields change.
  const Placement place = ZoomPlacement(zoomX, zoomY);
  fZoomX = zoomX;
  fZoomY = zoomY;
  fViewX = place.viewX;
  fViewY = place.viewY;
  RecomputeGeometry();
  Changed();
}

void TImageView::SetZoom(double zoom) {
  if (!(zoom > 0) || !std::isfinite(zoom) || (zoom == fZoomX && zoom == fZoomY)) return;
  ApplyZoom(zoom, zoom);
}

void TImageView::SetZoomX(double zoom) {
  if (!(zoom > 0) || !std::isfinite(zoom) || zoom == fZoomX) return;
  ApplyZoom(zoom, fZoomY);
}

void TImageView::SetZoomY(double zoom) {
  if (!(zoom > 0) || !std::isfinite(zoom) || zoom == fZoomY) return;
  ApplyZoom(fZoomX, zoom);
}

double TImageView::WholePictureZoom() const {
  const TIVBitmap* b = IVBitmap();
  if (b->Width() <= 0 || b->Height() <= 0) return 0.0;
  // This uses the outer size, not the client area. A 1600 x 1000 picture in 800 x 600 gives
  // min(60, 50) = 50.
  return std::min(fOuterHeight * 100.0 / b->Height(), fOuterWidth * 100.0 / b->Width());
}

// A step passing over the whole-picture zoom stops there once.
static double WholePictureStop(double whole, double from, double to) {
  const double tFrom = std::trunc(from), tTo = std::trunc(to);
  // A step that crosses the whole-picture zoom stops there first. With whole 87.5 and 75 up to
  // 100, the result is 87.5. The next ZoomIn goes from 87.5 to 100, since whole now equals from.
  if (whole > 0 && whole != from && std::trunc(whole) != tFrom &&
      whole > std::min(tFrom, tTo) && whole < std::max(tFrom, tTo))
    return whole;
  return to;
}

void TImageView::ZoomIn() {
  const double z = fZoomX;
  SetZoom(WholePictureStop(WholePictureZoom(), z, GridStep(z, true)));
}

double TImageView::ZoomOutStep() const {
  const double z = fZoomX;
  // Below 6 % the grid would reach 0 (5.5 down gives v 4.5, base 0), so 1 % is the floor.
  if (z < 6) return 1.0;
  return WholePictureStop(WholePictureZoom(), z, GridStep(z, false));
}

void TImageView::ZoomOut() { SetZoom(ZoomOutStep()); }

void TImageView::Fit() {
  const TIVBitmap* b = IVBitmap();
  if (b->Width() <= 0 || b->Height() <= 0) return;
  // The border on both sides comes off the outer size; scroll bars are not subtracted.
  const int32_t frame = 2 * FrameWidth();
  SetZoom(std::min((fOuterWidth - frame) * 100.0 / b->Width(),
                   (fOuterHeight - frame) * 100.0 / b->Height()));
}

void TImageView::FitToWidth() {
  const TIVBitmap* b = IVBitmap();
  if (b->Width() <= 0 || b->Height() <= 0) return;
  LockPaint();
  // The first zoom uses the outer width less the bar width shown now, which can change which bars
  // are shown. The second fits ClientWidth as it is after that. The paint lock makes the two a
  // single repaint.
  SetZoom((fOuterWidth - 2 * ((fOuterWidth - ClientWidth()) / 2)) * 100.0 / b->Width());
  SetZoom(ClientWidth() * 100.0 / b->Width());
  UnLockPaint();
}

void TImageView::FitToHeight() {
  const TIVBitmap* b = IVBitmap();
  if (b->Width() <= 0 || b->Height() <= 0) return;
  LockPaint();
  // This is the same two-step fit as FitToWidth, along the vertical axis.
  SetZoom((fOuterHeight - 2 * ((fOuterHeight - ClientHeight()) / 2)) * 100.0 / b->Height());
  SetZoom(ClientHeight() * 100.0 / b->Height());
  UnLockPaint();
}

// ---- Scrolling ----------------------------------------------------------------

void TImageView::SetViewX(int32_t value) {
  // Clamping happens before the comparison, so a write out of range that clamps to the current
  // value does nothing.
  value = ClampOffset(value, MaxViewX());
  if (value == fViewX) return;
  fViewX = value;
  RecomputeGeometry();
  Changed();
}

void TImageView::SetViewY(int32_t value) {
  value = ClampOffset(value, MaxViewY());
  if (value == fViewY) return;
  fViewY = value;
  RecomputeGeometry();
  Changed();
}

int32_t TImageView::MaxViewX() const { return std::max(0, ZoomedWidth() - ClientWidth()); }
int32_t TImageView::MaxViewY() const { return std::max(0, ZoomedHeight() - ClientHeight()); }

int32_t TImageView::ZoomedWidth() const { return ZoomedLength(IVBitmap()->Width(), fZoomX); }
int32_t TImageView::ZoomedHeight() const { return ZoomedLength(IVBitmap()->Height(), fZoomY); }

int32_t TImageView::PictureOffsetX() const { return AlignedOffsetX(ClientWidth() - ZoomedWidth()); }

int32_t TImageView::PictureOffsetY() const {
  return AlignedOffsetY(ClientHeight() - ZoomedHeight());
}

int32_t TImageView::AlignedOffsetX(int32_t space) const {
  // A picture as large as the client area or larger starts at 0, and fViewX places it.
  if (space <= 0) return 0;
  switch (fHAlign) {
    case TIVHAlign::ivhLeft: return 0;
    // Centring drops the odd pixel: space 5 gives offset 2.
    case TIVHAlign::ivhCenter: return space / 2;
    case TIVHAlign::ivhRight: return space;
  }
  return 0;
}

int32_t TImageView::AlignedOffsetY(int32_t space) const {
  if (space <= 0) return 0;
  switch (fVAlign) {
    case TIVVAlign::ivvTop: return 0;
    case TIVVAlign::ivvCenter: return space / 2;
    case TIVVAlign::ivvBottom: return space;
  }
  return 0;
}

double TImageView::ClientToBitmapX(double x) const {
  // Client 100 with picture offset 0, fViewX 50 and zoom 200 gives 150 * 100 / 200 = 75.
  return (x - PictureOffsetX() + fViewX) * 100.0 / fZoomX;
}
double TImageView::ClientToBitmapY(double y) const {
  return (y - PictureOffsetY() + fViewY) * 100.0 / fZoomY;
}
double TImageView::BitmapToClientX(double x) const {
  return x * fZoomX / 100.0 - fViewX + PictureOffsetX();
}
double TImageView::BitmapToClientY(double y) const {
  return y * fZoomY / 100.0 - fViewY + PictureOffsetY();
}

TIVRect TImageView::VisibleBitmapRect() const {
  const int32_t w = IVBitmap()->Width(), h = IVBitmap()->Height();
  // Only the shown part of the zoomed picture counts.
  const double shownW = std::min(ClientWidth(), ZoomedWidth());
  const double shownH = std::min(ClientHeight(), ZoomedHeight());
  auto edge = [](double v, int32_t size) {
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(std::max(size - 1, 0))));
  };
  // Floor and ceil include partly shown pixels. fViewX 30, zoom 200 and 101 shown pixels give left
  // 15 and right ceil(131 / 2) - 1 = 65.
  return TIVRect{edge(std::floor(fViewX * 100.0 / fZoomX), w),
                 edge(std::floor(fViewY * 100.0 / fZoomY), h),
                 edge(std::ceil((fViewX + shownW) * 100.0 / fZoomX) - 1, w),
                 edge(std::ceil((fViewY + shownH) * 100.0 / fZoomY) - 1, h)};
}

// ---- Selection ----------------------------------------------------------------

void TImageView::Select(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A degenerate call returns without deselecting, whereas one that clamps to nothing deselects
  // below.
  if (x1 == x2 || y1 == y2) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int32_t w = IVBitmap()->Width(), h = IVBitmap()->Height();
  // x1 stops at W - 1 and x2 at W. With W = 100, a range of -5 to 150 becomes 0 to 100.
  x1 = std::max(0, std::min(x1, w - 1));
  y1 = std::max(0, std::min(y1, h - 1));
  x2 = std::max(0, std::min(x2, w));
  y2 = std::max(0, std::min(y2, h));
  if (x1 >= x2 || y1 >= y2) {
    DeSelect();
    return;
  }
  TIVMask& mask = fSelectionMask;
  // The mask is reused when its size and depth match. Otherwise it is reallocated, which also
  // takes up a changed fSelectionMaskDepth.
  if (mask.fWidth == w && mask.fHeight == h && mask.fBitsperpixel == fSelectionMaskDepth)
    mask.Clear();
  else
    mask.AllocateBits(w, h, fSelectionMaskDepth);
  mask.FillRect(x1, y1, x2, y2);
  fHPolySel.Points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  fHPolySel.RX1 = x1;
  fHPolySel.RY1 = y1;
  fHPolySel.RX2 = x2;
  fHPolySel.RY2 = y2;
  fHPolySel.DrawEnabled = true;
  fSel = true;
  Changed();
}

void TImageView::DeSelect() {
  fSel = false;
  AnimPolygonClear();
  fSelectionMask.Clear();
  Changed();
}

bool TImageView::VisibleSelection() const { return fSel && fHPolySel.DrawEnabled; }

int32_t TImageView::SelX1() const { return fSel ? fSelectionMask.fX1 : kNoSelection; }
int32_t TImageView::SelY1() const { return fSel ? fSelectionMask.fY1 : kNoSelection; }
int32_t TImageView::SelX2() const { return fSel ? fSelectionMask.fX2 : 0; }
int32_t TImageView::SelY2() const { return fSel ? fSelectionMask.fY2 : 0; }

TIVBox TImageView::SelectedRect() const {
  // A set flag with an empty mask also reports the whole picture.
  if (!fSel || fSelectionMask.IsEmpty()) return TIVBox{0, 0, IVBitmap()->Width(), IVBitmap()->Height()};
  const TIVMask& m = fSelectionMask;
  // Mask edges are inclusive, hence the + 1.
  return TIVBox{m.fX1, m.fY1, m.fX2 - m.fX1 + 1, m.fY2 - m.fY1 + 1};
}

void TImageView::MoveSelection(int32_t offsetX, int32_t offsetY) {
  const int32_t w = IVBitmap()->Width(), h = IVBitmap()->Height();
  // The bounding box covers real vertices only. An outline without any leaves maxX below minX and
  // skips the shift.
  int64_t minX = kInt32Max, minY = kInt32Max, maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
  for (const TIVPoint& p : fHPolySel.Points) {
    if (p.x == TIVPolySel::kPolygonSeparator) continue;
    minX = std::min<int64_t>(minX, p.x);
    maxX = std::max<int64_t>(maxX, p.x);
    minY = std::min<int64_t>(minY, p.y);
    maxY = std::max<int64_t>(maxY, p.y);
  }
  if (maxX >= minX) {
    // The outline stays inside the picture; one wider than it keeps its left
    // (top) edge at 0.
    const int64_t dx = std::max(std::min<int64_t>(offsetX, w - maxX), -minX);
    const int64_t dy = std::max(std::min<int64_t>(offsetY, h - maxY), -minY);
    for (TIVPoint& p : fHPolySel.Points) {
      if (p.x == TIVPolySel::kPolygonSeparator) continue;
      p.x = static_cast<int32_t>(p.x + dx);
      p.y = static_cast<int32_t>(p.y + dy);
    }
    auto shift = [](int32_t& v, int64_t d) {
      v = static_cast<int32_t>(std::clamp<int64_t>(v + d, -kInt32Max, kInt32Max));
    };
    shift(fHPolySel.RX1, dx);
    shift(fHPolySel.RX2, dx);
    shift(fHPolySel.RY1, dy);
    shift(fHPolySel.RY2, dy);
  }
  // The mask is translated by the offsets as passed, not by dx and dy.
  fSelectionMask.TranslateBitmap(offsetX, offsetY, false);
  Changed();
}

void TImageView::AnimPolygonClear() {
  fHPolySel.Points.clear();
  // This also asks the vector to give its storage back.
  fHPolySel.Points.shrink_to_fit();
}

void TImageView::CarrySelection(int32_t dx, int32_t dy) {
  const int32_t w = IVBitmap()->Width(), h = IVBitmap()->Height();
  TIVMask& mask = fSelectionMask;
  const int64_t spanW = std::max<int64_t>(mask.fWidth, w);
  const int64_t spanH = std::max<int64_t>(mask.fHeight, h);
  // spanW covers both the old mask and the new picture, so a shift at least that large leaves no
  // pixel inside.
  if (std::abs(int64_t{dx}) >= spanW || std::abs(int64_t{dy}) >= spanH) {
    // Every selected pixel leaves the picture: nothing to move, and no room
    // to make for an offset that may be as large as the stored value allows.
    mask.Resize(w, h);
    mask.Clear();
  } else {
    // Room for the moved pixels first, so that none is lost before the cut.
    mask.Resize(static_cast<int32_t>(spanW + std::max<int32_t>(dx, 0)),
                static_cast<int32_t>(spanH + std::max<int32_t>(dy, 0)));
    mask.TranslateBitmap(dx, dy, true);
    mask.Resize(w, h);
  }
  // The full flag and bounding rectangle are recomputed after the move.
  mask.SyncFull();
  mask.SyncRect();
  // Vertices shift by the whole offset and only saturate at ±int32 max; unlike in MoveSelection
  // they are not held inside the picture.
  for (TIVPoint& p : fHPolySel.Points) {
    if (p.x == TIVPolySel::kPolygonSeparator) continue;
    p.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{p.x} + dx, -kInt32Max, kInt32Max));
    p.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{p.y} + dy, -kInt32Max, kInt32Max));
  }
  // A selection carried entirely off the picture ends.
  if (mask.IsEmpty()) {
    fSel = false;
    AnimPolygonClear();
  }
}

void TImageView::SyncMaskToPicture() {
  const int32_t w = IVBitmap()->Width(), h = IVBitmap()->Height();
  TIVMask& mask = fSelectionMask;
  // Only the size is compared, so a depth change alone does not reallocate here.
  if (mask.fWidth == w && mask.fHeight == h) return;
  // A live selection is cropped or padded to the new size, and stands if any pixel survives.
  if (fSel && !mask.IsEmpty()) {
    mask.Resize(w, h);
    mask.SyncFull();
    mask.SyncRect();
    if (!mask.IsEmpty()) return;
  } else {
    // Without a selection, a fresh mask is made at the current depth.
    mask.AllocateBits(w, h, fSelectionMaskDepth);
  }
  // This is reached when no selected pixel survived the resize, or nothing was selected.
  if (fSel) {
    fSel = false;
    AnimPolygonClear();
  }
}

void TImageView::LockUpdate() { ++fUpdateLock; }

void TImageView::UnLockUpdate() {
  // Extra unlocks are ignored, so the count never goes below 0.
  if (fUpdateLock == 0) return;
  if (--fUpdateLock == 0) Update();
}

// ---- Paint lock ---------------------------------------------------------------

void TImageView::LockPaint() { ++fPaintLock; }

void TImageView::UnLockPaint() {
  if (fPaintLock == 0) return;
  if (--fPaintLock == 0) Update();
}

// ---- Display settings ---------------------------------------------------------

void TImageView::SetLegacyBitmap(bool value) {
  if (value == fLegacyBitmap) return;
  fLegacyBitmap = value;
  for (auto& layer : fLayers)
    layer->Bitmap->SetLocation(value ? TIVLocation::ivTBitmap : TIVLocation::ivMemory);
  Update();
}

void TImageView::SetImageHorizAlignment(TIVHAlign value) {
  fHAlign = value;
  Changed();
}

void TImageView::SetImageVertAlignment(TIVVAlign value) {
  fVAlign = value;
  Changed();
}

void TImageView::SetZoomFilter(TResampleFilter value) {
  fZoomFilter = value;
  Changed();
}

void TImageView::SetBackgroundStyle(TIVBackgroundStyle value) {
  fBackgroundStyle = value;
  Changed();
}

void TImageView::SetDisplayGrid(bool value) {
  fDisplayGrid = value;
  Changed();
}

void TImageView::SetSelectionOptions(TIVSelectionOptions value) {
  // Bits outside kSelectionOptionsMask are dropped.
  fSelectionOptions = value & kSelectionOptionsMask;
  Changed();
}

void TImageView::SetMouseInteract(TIVMouseInteractItems value) {
  value &= kMouseInteractMask;
  // The selecting group is reduced first, so the zooming check sees at most one selecting member.
  value = KeepOneOf(value, kSelectingMembers, fMouseInteract);
  value = KeepOneOf(value, kZoomingMembers, fMouseInteract);
  fMouseInteract = value;
  Changed();
}

void TImageView::SetScrollBarsAlwaysVisible(bool value) {
  fScrollBarsAlwaysVisible = value;
  // Bar visibility changes the client size, and with it the scroll range.
  RecomputeGeometry();
  Changed();
}

void TImageView::SetEnableAlphaChannel(bool value) {
  fEnableAlphaChannel = value;
  Changed();
}

void TImageView::SetScrollBars(TScrollStyle value) {
  fScrollBars = value;
  RecomputeGeometry();
  Changed();
}

// ---- Notification ---------------------------------------------------------------

void TImageView::Changed() {
  // Either lock silences the signal; the last unlock's Update emits it again.
  if (fPaintLock == 0 && fUpdateLock == 0) emit repaintNeeded();
}

void TImageView::RecomputeGeometry() {
  // Offsets are clamped first, so the stored values never exceed the range and the comparison sees
  // them clamped.
  fViewX = ClampOffset(fViewX, MaxViewX());
  fViewY = ClampOffset(fViewY, MaxViewY());
  const Geometry now{ZoomedWidth(), ZoomedHeight(), ClientWidth(), ClientHeight(), fViewX, fViewY};
  // An unchanged tuple raises no signal, so setters can call this freely.
  if (now == fLastGeometry) return;
  fLastGeometry = now;
  emit geometryChanged();
}

}  // namespace iv
