#include "viewstate.h"

#include "fields.h"
#include "layers.h"
#include "selection.h"
#include "statehead.h"

#include "support/errors.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace vs {

using iv::TImageView;
using iv::TIVRSOptions;

namespace {

// The record's settings as read, applied only once the layers are in.
struct StoredSettings {
  double zoomX = 0.0, zoomY = 0.0;
  int32_t viewX = 0, viewY = 0;
  bool legacyBitmap = true;
  std::optional<iv::TIVHAlign> horizAlignment;
  std::optional<iv::TIVVAlign> vertAlignment;
  std::optional<iv::TResampleFilter> zoomFilter;
  std::optional<iv::TIVBackgroundStyle> backgroundStyle;
  bool displayGrid = false, autoFit = false, autoStretch = false, autoShrink = false;
  iv::TIVSelectionOptions selectionOptions = 0;
  iv::TIVMouseInteractItems mouseInteract = 0;
  bool scrollBarsAlwaysVisible = false, enableAlphaChannel = true;
  std::optional<iv::TScrollStyle> scrollBars;
};

template <class E, int Count>
std::optional<E> ReadEnum(FieldReader& in) {
  E value{};
  if (EnumFromByte<E, Count>(in.Byte(), value)) return value;
  return std::nullopt;
}

StoredSettings ReadSettings(FieldReader& in, int32_t version) {
  StoredSettings s;
  s.zoomX = in.Double();
  s.zoomY = in.Double();
  s.viewX = in.Int32();
  s.viewY = in.Int32();
  s.legacyBitmap = in.Bool();
  if (version < 2) {
    const bool centred = in.Byte() != 0;
    s.horizAlignment = centred ? iv::TIVHAlign::ivhCenter : iv::TIVHAlign::ivhLeft;
    s.vertAlignment = centred ? iv::TIVVAlign::ivvCenter : iv::TIVVAlign::ivvTop;
  } else {
    s.horizAlignment = ReadEnum<iv::TIVHAlign, 3>(in);
    s.vertAlignment = ReadEnum<iv::TIVVAlign, 3>(in);
  }
  s.zoomFilter = ReadEnum<iv::TResampleFilter, iv::kResampleFilterCount>(in);
  s.backgroundStyle = ReadEnum<iv::TIVBackgroundStyle, iv::kBackgroundStyleCount>(in);
  s.displayGrid = in.Bool();
  s.autoFit = in.Bool();
  s.autoStretch = in.Bool();
  s.autoShrink = in.Bool();
  s.selectionOptions = in.UInt16() & iv::kSelectionOptionsMask;
  s.mouseInteract = in.UInt16() & iv::kMouseInteractMask;
  s.scrollBarsAlwaysVisible = in.Bool();
  s.enableAlphaChannel = in.Bool();
  s.scrollBars = ReadEnum<iv::TScrollStyle, 4>(in);
  int32_t sizes[4];  // the writer's client and outer sizes: not used
  in.Bytes(sizes, sizeof sizes);
  return s;
}

bool UsableZoom(double zoom) { return std::isfinite(zoom) && zoom > 0.0; }

// In this order: the zooms before the offsets, so that each offset is
// clamped to the scroll range of the restored picture at the restored zoom.
void ApplySettings(TImageView& view, const StoredSettings& s) {
  view.SetLegacyBitmap(s.legacyBitmap);
  if (s.horizAlignment) view.SetImageHorizAlignment(*s.horizAlignment);
  if (s.vertAlignment) view.SetImageVertAlignment(*s.vertAlignment);
  if (UsableZoom(s.zoomX)) view.SetZoomX(s.zoomX);
  if (UsableZoom(s.zoomY)) view.SetZoomY(s.zoomY);
  view.SetViewX(s.viewX);
  view.SetViewY(s.viewY);
  if (s.zoomFilter) view.SetZoomFilter(*s.zoomFilter);
  if (s.backgroundStyle) view.SetBackgroundStyle(*s.backgroundStyle);
  view.SetDisplayGrid(s.displayGrid);
  view.SetAutoFit(s.autoFit);
  view.SetAutoStretch(s.autoStretch);
  view.SetAutoShrink(s.autoShrink);
  view.SetSelectionOptions(s.selectionOptions);
  view.SetMouseInteract(s.mouseInteract);
  view.SetScrollBarsAlwaysVisible(s.scrollBarsAlwaysVisible);
  view.SetEnableAlphaChannel(s.enableAlphaChannel);
  if (s.scrollBars) view.SetScrollBars(*s.scrollBars);
}

// The current selection pushed onto the stack for the time of a call and
// popped back (fitted to the picture then) when the call ends, however it
// ends.
class PushedSelection {
 public:
  explicit PushedSelection(TImageView& view) : fView(view), fDepth(view.SavedSelectionsCount()) {
    SaveSelection(view);
  }
  ~PushedSelection() {
    if (fView.SavedSelectionsCount() <= fDepth) return;
    try {
      RestoreSelection(fView, true, TIVRSOptions::ivrsMoveToAdapt);
    } catch (...) {
      // The entry is off the stack and the view has no selection; the
      // failure that brought us here is the one to report.
    }
  }
  void Pop() { RestoreSelection(fView, true, TIVRSOptions::ivrsMoveToAdapt); }
  PushedSelection(const PushedSelection&) = delete;
  PushedSelection& operator=(const PushedSelection&) = delete;

 private:
  TImageView& fView;
  int fDepth;
};

class PaintLock {
 public:
  explicit PaintLock(TImageView& view) : fView(view) { fView.LockPaint(); }
  ~PaintLock() { fView.UnLockPaint(); }
  PaintLock(const PaintLock&) = delete;
  PaintLock& operator=(const PaintLock&) = delete;

 private:
  TImageView& fView;
};

}  // namespace

void SaveState(TImageView& view, TStream& stream) {
  WriteStateHead(stream);
  FieldWriter out(stream);
  SaveSelectionToStream(view, stream);
  out.Double(view.ZoomX());
  out.Double(view.ZoomY());
  out.Int32(view.ViewX());
  out.Int32(view.ViewY());
  out.Bool(view.LegacyBitmap());
  out.Enum(view.ImageHorizAlignment());
  out.Enum(view.ImageVertAlignment());
  out.Enum(view.ZoomFilter());
  out.Enum(view.BackgroundStyle());
  out.Bool(view.DisplayGrid());
  out.Bool(view.AutoFit());
  out.Bool(view.AutoStretch());
  out.Bool(view.AutoShrink());
  out.UInt16(view.SelectionOptions());
  out.UInt16(view.MouseInteract());
  out.Bool(view.ScrollBarsAlwaysVisible());
  out.Bool(view.EnableAlphaChannel());
  out.Enum(view.ScrollBars());
  out.Int32(view.ClientWidth());
  out.Int32(view.ClientHeight());
  out.Int32(view.Width());
  out.Int32(view.Height());
  // Writing the layers makes each layer current in turn, which carries the
  // selection along; the pushed copy brings it back. A single layer stays
  // current throughout, and the selection needs no copy.
  if (view.LayersCount() == 1) {
    LayersSaveToStream(view, stream, kLayersZlib);
    return;
  }
  PushedSelection selection(view);
  LayersSaveToStream(view, stream, kLayersZlib);
  selection.Pop();
}

namespace {

// Where the layers block's signature first lies in the stream from `from`
// on; -1 when it is nowhere.
int64_t FindLayersBlock(TStream& stream, int64_t from) {
  const std::string_view magic = LayersSignature();
  constexpr int64_t kChunk = 1 << 20;
  std::string window;
  int64_t windowAt = from;
  stream.SetPosition(from);
  for (;;) {
    const size_t kept = window.size();
    window.resize(kept + kChunk);
    const int64_t n = stream.Read(window.data() + kept, kChunk);
    window.resize(kept + static_cast<size_t>(std::max<int64_t>(n, 0)));
    const size_t found = window.find(magic);
    if (found != std::string::npos) return windowAt + static_cast<int64_t>(found);
    if (n <= 0) return -1;
    // A signature split by the chunk's end is found with the next chunk.
    const size_t dropped = window.size() - std::min(window.size(), magic.size() - 1);
    window.erase(0, dropped);
    windowAt += static_cast<int64_t>(dropped);
  }
}

bool LoadStateBody(TImageView& view, TStream& stream, int32_t version) {
  const int64_t selectionAt = stream.Position();
  LoadSelectionFromStream(view, stream, TIVRSOptions::ivrsMoveToAdapt);
  PushedSelection selection(view);
  StreamSource source(stream);
  FieldReader in(source, ViewStateDamagedMessage());
  const StoredSettings settings = ReadSettings(in, version);
  int32_t layersRead = 0;
  const int64_t layersAt = stream.Position();
  const bool layersRecognised = LayersLoadFromStream(view, stream, &layersRead);
  // A layers block elsewhere than where the selection's sizes led: those
  // sizes are wrong (the settings take a fixed number of bytes).
  if (!layersRecognised) {
    const int64_t found = FindLayersBlock(stream, selectionAt);
    if (found >= 0 && found != layersAt) throw vok::EReadError(SelectionDamagedMessage());
  }
  PaintLock lock(view);
  ApplySettings(view, settings);
  selection.Pop();
  // Every view state written holds at least one layer.
  return layersRecognised && layersRead > 0;
}

}  // namespace

bool LoadState(TImageView& view, TStream& stream) {
  const std::optional<int32_t> version = ReadStateHead(stream);
  if (!version) return false;

  const int64_t start = stream.Position();
  try {
    return LoadStateBody(view, stream, *version);
  } catch (const vok::EReadError&) {
    // The selection's mask, stored as it is, can take most of a chart, so a
    // chart cut short mostly ends inside it: what is missing then is the
    // picture, not just a part of the selection.
    if (FindLayersBlock(stream, start) < 0) throw vok::EReadError(EndsBeforePictureMessage());
    throw;
  }
}

}  // namespace vs
