#include "selection.h"

#include "fields.h"

#include "support/errors.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vs {

using iv::TImageView;
using iv::TIVMask;
using iv::TIVRSOptions;

namespace {

static_assert(sizeof(iv::TIVPoint) == 8, "vertices are stored as two Int32");

// Bytes of the block after the vertices and before the mask rows.
constexpr int64_t kFieldsAfterVertices = 16 + 1 + 8 + 4 + 16 + 1;

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

struct StoredSelection {
  int32_t width = 0, height = 0;
  std::vector<iv::TIVPoint> points;
  int32_t rx1 = 0, ry1 = 0, rx2 = 0, ry2 = 0;
  bool sel = false;
  int32_t posX = 0, posY = 0;
  int32_t depth = 1;
  int32_t x1 = iv::kNoSelection, y1 = iv::kNoSelection, x2 = 0, y2 = 0;
  bool full = false;
};

bool BoxFits(const StoredSelection& s) {
  if (s.x1 == iv::kNoSelection) return true;  // the empty box
  return s.x1 >= 0 && s.x1 <= s.x2 && s.x2 < s.width && s.y1 >= 0 && s.y1 <= s.y2 &&
         s.y2 < s.height;
}

// The fields ahead of the mask rows, checked against the block's limits and
// against what the stream still holds.
StoredSelection ReadFields(FieldReader& in) {
  StoredSelection s;
  s.width = in.Int32();
  s.height = in.Int32();
  const int32_t count = in.Int32();
  if (s.width < 0 || s.height < 0 || count < 0) in.Damaged();
  in.Require(8 * int64_t{count} + kFieldsAfterVertices);
  s.points.resize(static_cast<size_t>(count));
  in.Bytes(s.points.data(), 8 * int64_t{count});
  s.rx1 = in.Int32();
  s.ry1 = in.Int32();
  s.rx2 = in.Int32();
  s.ry2 = in.Int32();
  s.sel = in.Bool();
  s.posX = in.Int32();
  s.posY = in.Int32();
  s.depth = in.Int32();
  s.x1 = in.Int32();
  s.y1 = in.Int32();
  s.x2 = in.Int32();
  s.y2 = in.Int32();
  s.full = in.Bool();
  if (s.depth != 1 && s.depth != 8) in.Damaged();
  if (int64_t{s.width} * s.depth > std::numeric_limits<int32_t>::max() - 31) in.Damaged();
  if (!BoxFits(s)) in.Damaged();
  in.Require(iv::CalcRowLength(s.width, s.depth, 32) * s.height);
  return s;
}

// Holds the view's updates back for the time of a read.
class UpdateLock {
 public:
  explicit UpdateLock(TImageView& view) : fView(view) { fView.LockUpdate(); }
  ~UpdateLock() { fView.UnLockUpdate(); }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  TImageView& fView;
};

// A stored selection of another size, fitted to the current picture: the
// mask is cut or grown at its right and bottom; with `move` a selection that
// would be cut is first moved left and up to end at the picture's edge.
void FitToPicture(TImageView& view, const StoredSelection& s, bool move, int32_t pw, int32_t ph) {
  TIVMask& mask = view.SelectionMask();
  if (pw == s.width && ph == s.height) return;
  if (mask.IsEmpty()) {
    mask.Resize(pw, ph);
    return;
  }
  if (move && pw < s.x2) {
    const int64_t t = int64_t{pw} - (int64_t{mask.fX2} - mask.fX1 + 1);
    view.MoveSelection(ClampToInt32(t - mask.fX1), 0);
  }
  if (move && ph < s.y2) {
    const int64_t t = int64_t{ph} - (int64_t{mask.fY2} - mask.fY1 + 1);
    view.MoveSelection(0, ClampToInt32(t - mask.fY1));
  }
  mask.Resize(pw, ph);
  mask.SyncFull();
  mask.SyncRect();
}

// A selection stored with another current layer, carried over to the layer
// that is current now.
void SyncToCurrentLayer(TImageView& view, const StoredSelection& s, int32_t pw, int32_t ph) {
  TIVMask& mask = view.SelectionMask();
  view.AnimPolygonClear();
  const int64_t wideWidth = int64_t{pw} + std::max(0, s.posX) + s.width;
  const int64_t wideHeight = int64_t{ph} + std::max(0, s.posY) + s.height;
  if (wideWidth > std::numeric_limits<int32_t>::max() ||
      wideHeight > std::numeric_limits<int32_t>::max())
    throw vok::EReadError(SelectionDamagedMessage());
  mask.Resize(static_cast<int32_t>(wideWidth), static_cast<int32_t>(wideHeight));
  mask.TranslateBitmap(s.posX, s.posY, true);
  const iv::TIVLayer& layer = view.CurrentLayer();
  mask.TranslateBitmap(ClampToInt32(-int64_t{layer.PosX}), ClampToInt32(-int64_t{layer.PosY}), true);
  mask.Resize(pw, ph);
  mask.SyncFull();
  mask.SyncRect();
}

// After a block that could not be read: no selection, a mask of the
// picture's size.
void ClearSelection(TImageView& view) {
  const iv::TIVBitmap* picture = view.IVBitmap();
  view.AnimPolygonClear();
  view.SelectionMask().AllocateBits(picture->Width(), picture->Height(), view.SelectionMaskDepth());
  view.DeSelect();
}

}  // namespace

// The parts of the view that only the view state reader sets directly.
struct TViewStateAccess {
  // The flag as stored, before the mask is fitted to the picture.
  static void SetSelected(TImageView& view, bool selected) { view.fSel = selected; }
  static std::vector<std::vector<uint8_t>>& SavedSelections(TImageView& view) {
    return view.fSavedSelection;
  }
};

void SaveSelectionToStream(TImageView& view, TStream& stream) {
  FieldWriter out(stream);
  TIVMask& mask = view.SelectionMask();
  const iv::TIVPolySel& poly = view.PolySel();
  out.Int32(mask.fWidth);
  out.Int32(mask.fHeight);
  out.Int32(static_cast<int32_t>(poly.Points.size()));
  out.Bytes(poly.Points.data(), 8 * static_cast<int64_t>(poly.Points.size()));
  out.Int32(poly.RX1);
  out.Int32(poly.RY1);
  out.Int32(poly.RX2);
  out.Int32(poly.RY2);
  out.Bool(view.Selected());
  out.Int32(view.CurrentLayer().PosX);
  out.Int32(view.CurrentLayer().PosY);
  out.Int32(mask.fBitsperpixel);
  out.Int32(mask.fX1);
  out.Int32(mask.fY1);
  out.Int32(mask.fX2);
  out.Int32(mask.fY2);
  out.Bool(mask.fFull);
  // Rows never allocated are all zero; they are written without being made.
  if (mask.HasBits())
    out.Bytes(mask.Bits(), mask.BitsSize());
  else
    out.Zeros(mask.BitsSize());
}

bool LoadSelectionFromStream(TImageView& view, TStream& stream, TIVRSOptions options) {
  StreamSource source(stream);
  FieldReader in(source, SelectionDamagedMessage());
  try {
    StoredSelection s = ReadFields(in);
    iv::TIVPolySel& poly = view.PolySel();
    poly.Points = std::move(s.points);
    poly.Points.shrink_to_fit();
    poly.RX1 = s.rx1;
    poly.RY1 = s.ry1;
    poly.RX2 = s.rx2;
    poly.RY2 = s.ry2;
    TViewStateAccess::SetSelected(view, s.sel);
    TIVMask& mask = view.SelectionMask();
    mask.AllocateBits(s.width, s.height, s.depth);
    mask.fX1 = s.x1;
    mask.fY1 = s.y1;
    mask.fX2 = s.x2;
    mask.fY2 = s.y2;
    mask.fFull = s.full;
    if (mask.BitsSize() > 0) in.Bytes(mask.Bits(), mask.BitsSize());

    UpdateLock lock(view);
    const int32_t pw = view.IVBitmap()->Width();
    const int32_t ph = view.IVBitmap()->Height();
    if (options == TIVRSOptions::ivrsSyncLayers)
      SyncToCurrentLayer(view, s, pw, ph);
    else
      FitToPicture(view, s, options == TIVRSOptions::ivrsMoveToAdapt, pw, ph);
    if (mask.IsEmpty())
      view.DeSelect();
    else
      TViewStateAccess::SetSelected(view, true);
    poly.DrawEnabled = true;
  } catch (...) {
    ClearSelection(view);
    throw;
  }
  view.Update();
  return true;
}

void SaveSelection(TImageView& view) {
  TMemoryStream block;
  SaveSelectionToStream(view, block);
  TViewStateAccess::SavedSelections(view).push_back(std::move(block.Data()));
}

bool RestoreSelection(TImageView& view, bool remove, TIVRSOptions options) {
  std::vector<std::vector<uint8_t>>& saved = TViewStateAccess::SavedSelections(view);
  if (saved.empty()) return false;
  std::vector<uint8_t> bytes;
  if (remove) {
    bytes = std::move(saved.back());
    saved.pop_back();
  } else {
    bytes = saved.back();
  }
  TMemoryStream block(std::move(bytes));
  return LoadSelectionFromStream(view, block, options);
}

}  // namespace vs

