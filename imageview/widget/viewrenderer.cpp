#include "viewrenderer.h"

#include "imageview/model/imageview.h"
#include "viewcomposer.h"
#include "viewoverlay.h"

#include <QPainter>

#include <algorithm>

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

// The picture with its alpha channel (8-bit rows of the same size) merged.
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
  return image;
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

const QImage& ViewRenderer::Render(const TImageView& view, QSize client, const QString& hint,
                                   QPoint hintPos) {
  // Opaque pixels: drawing the image onto the window is a plain copy.
  if (fShown.size() != client) fShown = QImage(client, QImage::Format_RGB32);
  if (client.isEmpty()) return fShown;
  const QRect clientRect(QPoint(0, 0), client);
  ComposeParams params;
  params.background = view.Background();
  params.picturePos = QPoint(view.PictureOffsetX(), view.PictureOffsetY());
  const ViewMapping mapping = MappingOf(view);
  QRect visible;  // display pixels of the picture in sight
  if (!view.IsEmpty()) {
    visible = QRect(view.ViewX(), view.ViewY(),
                    std::min(client.width() - params.picturePos.x(),
                             view.ZoomedWidth() - view.ViewX()),
                    std::min(client.height() - params.picturePos.y(),
                             view.ZoomedHeight() - view.ViewY()));
  }
  const ImageFrame noPicture{QImage()};
  const FrameRows* frame = &noPicture;
  if (!visible.isEmpty()) {
    TakePicture(view);
    FrameRequest request;
    request.picture = fPictureKey;
    request.scaleX = mapping.scaleX;
    request.scaleY = mapping.scaleY;
    request.kernel = KernelForFilter(view.ZoomFilter());
    request.rect = visible;
    frame = &fFrames.Render(fLevels, request);
    params.pictureOpaque = fLevels.Opaque();
    if (view.Selected()) params.band = mapping.ClientRect(BandOf(view));
    params.markOuter = view.SelectionOptions() & ivsoMarkOuter;
  }
  ComposeView(*frame, params, fShown);

  const QRect picture(params.picturePos, frame->Rect().size());
  QPainter painter(&fShown);
  PaintBackgroundStyle(painter, clientRect, picture, view.BackgroundStyle(), view.Background());
  if (!visible.isEmpty()) {
    if (view.DisplayGrid()) PaintGrid(painter, mapping, picture);
    if (view.Selected() && view.VisibleSelection()) PaintBandFrame(painter, params.band);
  }
  PaintHint(painter, hint, hintPos, clientRect);
  return fShown;
}

}  // namespace iv
