#include "viewrenderer.h"

#include "imageview/model/imageview.h"
#include "viewcomposer.h"
#include "viewmapping.h"
#include "viewoverlay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace iv {
namespace {

class Fnv {
 public:
  void Add(uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) fHash = (fHash ^ (value & 0xFF)) * 0x100000001B3ull;
  }
  uint64_t Value() const { return fHash; }

 private:
  uint64_t fHash = 0xCBF29CE484222325ull;
};

// Adds the bitmap and the stamp of its pixels, which changes whenever they
// may have changed.
void AddBitmap(Fnv& hash, const TIVBitmap* bitmap) {
  hash.Add(reinterpret_cast<uintptr_t>(bitmap));
  if (bitmap) hash.Add(bitmap->ContentStamp());
}

uint64_t PictureKey(const TImageView& view) {
  const TIVBitmap* bitmap = view.IVBitmap();
  Fnv hash;
  AddBitmap(hash, bitmap);
  hash.Add(view.EnableAlphaChannel());
  if (view.EnableAlphaChannel()) AddBitmap(hash, bitmap->AlphaChannelIfAny());
  return hash.Value();
}

// The picture with its alpha channel (8-bit rows of the same size) merged,
// premultiplied in place as the reduced copies read it: the one copy the
// view keeps of such a picture.
QImage WithAlpha(const TIVBitmap& bitmap) {
  QImage image = bitmap.ToQImage().convertToFormat(QImage::Format_ARGB32);
  const TIVBitmap* alpha = bitmap.AlphaChannelIfAny();
  const int height = std::min(image.height(), alpha->Height());
  const int width = std::min(image.width(), alpha->Width());
  for (int y = 0; y < height; ++y) {
    uint8_t* out = image.scanLine(y);
    const uint8_t* a = alpha->GetScanLine(y);
    for (int x = 0; x < width; ++x) out[x * 4 + 3] = a[x];
  }
  return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The frame of the zoomed picture a view at zoomX, zoomY placed as `place`
// shows (device pixels, dpr of them to a logical pixel).
FrameRequest RequestOf(uint64_t picture, double zoomX, double zoomY, double dpr,
                       ResampleKernel kernel, const DevicePlace& place) {
  return FrameRequest{picture, zoomX / 100.0 * dpr, zoomY / 100.0 * dpr, kernel,
                      QRect(place.view, place.picturePlace.size())};
}

// The frame the view's next zoom-out step will show, while the view shows
// the picture's own pixels over the whole client area.
std::optional<FrameRequest> ZoomOutRequest(const TImageView& view, const ViewScene& scene,
                                           uint64_t picture) {
  const double scale = scene.zoomX / 100.0 * scene.dpr;
  if (scale != 1.0 || scene.zoomY != scene.zoomX || scene.picturePlace.size() != scene.client)
    return std::nullopt;
  const double zoom = view.ZoomOutStep();
  if (!(zoom / 100.0 * scene.dpr < 1.0)) return std::nullopt;
  return RequestOf(picture, zoom, zoom, scene.dpr, scene.kernel,
                   DevicePlaceOf(view.ZoomPlacement(zoom, zoom), scene.client, scene.dpr));
}

// Where the overlays may have painted over the composed pixels: around the
// band, or everywhere when a grid, a background pattern or a hint is
// drawn (device pixels).
QRegion OverlaidRegion(const TImageView& view, const ViewScene& scene, const QString& hint) {
  const bool plainBackground = view.BackgroundStyle() == TIVBackgroundStyle::ivbsSolid ||
                               view.BackgroundStyle() == TIVBackgroundStyle::ivbsCropped;
  if (!plainBackground || !hint.isEmpty() || (scene.grid && !scene.picturePlace.isEmpty()))
    return QRect(QPoint(0, 0), scene.client);
  if (!scene.bandVisible || scene.picturePlace.isEmpty()) return {};
  return BandSurroundings(scene.band, PixelUnit(scene.dpr));
}

}  // namespace

void ViewRenderer::TakePicture(const TImageView& view) {
  const uint64_t key = PictureKey(view);
  if (key == fPictureKey && !fLevels.IsNull()) return;
  fPictureKey = key;
  fFrames.Clear();
  const TIVBitmap& bitmap = *view.IVBitmap();
  if (view.EnableAlphaChannel() && bitmap.HasAlphaChannel()) {
    fPicture = WithAlpha(bitmap);
    fLevels.SetPicture(fPicture, true);
  } else {
    // Only the separate alpha channel makes pixels transparent: the fourth
    // byte of a 32-bit picture is no opacity.
    fPicture = QImage();
    fLevels.SetPicture(bitmap.ToQImage(), false);
  }
}

void ViewRenderer::CompletePreview(const TImageView& view) {
  if (PictureKey(view) == fPictureKey) fFrames.CompletePreview(fLevels);
}

bool ViewRenderer::BuildAhead(const TImageView& view, QSize client, double dpr) {
  // About a millisecond of work, so that input waits no longer than that:
  // halving, or resampling, which takes several times as long a pixel.
  constexpr int64_t kPixelsPerTurn = int64_t(1) << 20;
  constexpr int64_t kResampledPixelsPerTurn = kPixelsPerTurn / 4;
  if (fLevels.IsNull() || view.IsEmpty() || PictureKey(view) != fPictureKey) return false;
  // The buffer first: the first zoom of either direction draws into it,
  // and the system hands out its pages slowly at the first write.
  PrepareKernels();
  fFrames.PrepareRing(fShown.size());
  if (fLevels.BuildAhead(kPixelsPerTurn)) return true;
  const std::optional<FrameRequest> zoomOut =
      ZoomOutRequest(view, Scene(view, client, dpr, QString(), QPoint()), fPictureKey);
  if (!zoomOut) return false;
  const int rows = int(std::max<int64_t>(16, kResampledPixelsPerTurn / zoomOut->rect.width()));
  return fFrames.DrawAhead(fLevels, *zoomOut, rows);
}

void ViewRenderer::Release() {
  fLevels.Clear();
  fFrames.Clear();
  fPicture = QImage();
  fPictureKey = 0;
}

ViewScene ViewRenderer::Scene(const TImageView& view, QSize client, double dpr,
                              const QString& hint, QPoint hintPos) const {
  return SceneOf(view, client, dpr, view.IsEmpty() ? 0 : PictureKey(view), hint, hintPos);
}

void ViewRenderer::Scroll(QPoint delta) {
  if (fShown.isNull() || delta.isNull()) return;
  const int width = fShown.width();
  const int height = fShown.height();
  if (std::abs(delta.x()) >= width || std::abs(delta.y()) >= height) return;
  const int columns = width - std::abs(delta.x());
  const int from = std::max(0, -delta.x());
  const int to = std::max(0, delta.x());
  auto moveRow = [&](int source, int dest) {
    auto* in = reinterpret_cast<const uint32_t*>(fShown.constScanLine(source)) + from;
    auto* out = reinterpret_cast<uint32_t*>(fShown.scanLine(dest)) + to;
    std::memmove(out, in, size_t(columns) * 4);
  };
  // Rows are moved in the order that reads each before it is overwritten.
  if (delta.y() > 0) {
    for (int y = height - 1; y >= delta.y(); --y) moveRow(y - delta.y(), y);
  } else {
    for (int y = 0; y < height + delta.y(); ++y) moveRow(y - delta.y(), y);
  }
}

const QImage& ViewRenderer::Render(const TImageView& view, QSize client, double dpr,
                                   const QString& hint, QPoint hintPos, const QRegion& asked,
                                   const WindowImage* window) {
  const ViewScene scene = Scene(view, client, dpr, hint, hintPos);
  QRegion region = DeviceRegion(asked, dpr);
  if (fShown.size() != scene.client || fShown.devicePixelRatio() != dpr) {
    // Room for the client area without scroll bars, which a zoom may take
    // away or bring back. Opaque pixels: drawing the image onto the window
    // is a plain copy.
    fShownMemory.Reserve(DeviceRegion(QRect(0, 0, view.Width(), view.Height()), dpr)
                             .boundingRect()
                             .size()
                             .expandedTo(scene.client));
    fShown = fShownMemory.Image(scene.client, QImage::Format_RGB32);
    fShown.setDevicePixelRatio(dpr);
    region = QRect(QPoint(0, 0), scene.client);
  }
  if (client.isEmpty()) return fShown;
  region &= QRect(QPoint(0, 0), scene.client);
  ComposeParams params;
  params.background = view.Background();
  params.picturePos = scene.picturePlace.topLeft();
  const ImageFrame noPicture{QImage()};
  const FrameRows* frame = &noPicture;
  if (!scene.picturePlace.isEmpty()) {
    TakePicture(view);
    frame = &fFrames.Render(fLevels, RequestOf(fPictureKey, scene.zoomX, scene.zoomY, dpr,
                                               scene.kernel, {scene.view, scene.picturePlace}));
    params.pictureOpaque = fLevels.Opaque();
    params.band = scene.band;
    params.markOuter = scene.markOuter;
  }
  const QRegion copied = window ? region & window->area : QRegion();
  if (window) {
    const RowCopy copy{window->image->bits(), window->image->bytesPerLine(), window->offset};
    for (const QRect& part : copied) ComposeView(*frame, params, fShown, part, &copy);
  }
  for (const QRect& part : region - copied) ComposeView(*frame, params, fShown, part);

  // The background's pattern and the hint in logical pixels, the grid and
  // the band in device pixels, so that they lie on the picture's pixels.
  QPainter painter(&fShown);
  const QRect clientRect(QPoint(0, 0), client);
  painter.setClipRegion(LogicalRegion(region, dpr));
  const QRect logicalPlace = LogicalRegion(scene.picturePlace, dpr).boundingRect();
  PaintBackgroundStyle(painter, clientRect, logicalPlace, view.BackgroundStyle(),
                       view.Background());
  if (!scene.picturePlace.isEmpty()) {
    painter.save();
    painter.scale(1.0 / dpr, 1.0 / dpr);
    painter.setClipRegion(region);
    const int unit = PixelUnit(dpr);
    if (scene.grid) PaintGrid(painter, MappingOf(view, dpr), scene.picturePlace, unit);
    if (scene.bandVisible) PaintBandFrame(painter, scene.band, unit);
    painter.restore();
  }
  PaintHint(painter, hint, hintPos, clientRect);
  painter.end();
  if (window) CopyToWindow(fShown, *window, copied & OverlaidRegion(view, scene, hint));
  return fShown;
}

}  // namespace iv
