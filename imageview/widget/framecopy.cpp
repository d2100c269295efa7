/*
 * Puts a frame onto the painter's target by copying rows straight into the raster image it paints
 * on, when the painter's state makes that copy match what drawImage would paint. PlainWindowImage
 * checks engine, device, format, clipping, composition, opacity and transform, and yields the
 * image with its whole-pixel offset and paintable area. CopyToWindow copies rows in parallel, and
 * DrawFrame chooses between the two.
 */
#include "framecopy.h"

#include "parallelrows.h"
#include "viewscene.h"

#include <QPaintEngine>

#include <cmath>
#include <cstring>

namespace iv {
namespace {

bool Is32Bit(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

std::optional<WindowImage> PlainWindowImage(QPainter& painter, double dpr) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return std::nullopt;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  if (!Is32Bit(image->format()) || painter.hasClipping() ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
    return std::nullopt;
  const QTransform t = painter.deviceTransform();
  // Only a scale equal to dpr plus a whole-pixel shift maps frame pixels one to one; a dx of 12.0
  // passes, 12.5 does not.
  if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr ||
      t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
    return std::nullopt;
  WindowImage window{image, QPoint(int(t.dx()), int(t.dy())), QRegion()};
  // Area in the widget's device pixels: the image rectangle shifted back by the offset, then cut
  // to the system clip.
  window.area = QRegion(image->rect().translated(-window.offset));
  const QRegion clip = engine->systemClip();
  if (!clip.isEmpty()) window.area &= clip.translated(-window.offset);
  return window;
}

void CopyToWindow(const QImage& frame, const WindowImage& window, const QRegion& region) {
  const uchar* in = frame.constBits();
  uchar* out = window.image->bits();
  const qsizetype inStride = frame.bytesPerLine();
  const qsizetype outStride = window.image->bytesPerLine();
  const QPoint offset = window.offset;
  // Cutting to both rectangles keeps every row read and written inside both images.
  for (const QRect& rect : region & frame.rect() & window.area) {
    const size_t bytes = size_t(rect.width()) * 4;
    ParallelRows(rect.height(), 64, [&](int begin, int end) {
      for (int y = rect.top() + begin; y < rect.top() + end; ++y)
        std::memcpy(out + outStride * (y + offset.y()) + (rect.left() + offset.x()) * 4,
                    in + inStride * y + rect.left() * 4, bytes);
    });
  }
}

void DrawFrame(QPainter& painter, const QImage& frame, const QRegion& region) {
  const double dpr = frame.devicePixelRatio();
  const std::optional<WindowImage> window = PlainWindowImage(painter, dpr);
  // Frames that are not RGB32 go through drawImage.
  if (!window || frame.format() != QImage::Format_RGB32) {
    painter.drawImage(0, 0, frame);
    return;
  }
  // Turns the logical region into device pixels first.
  CopyToWindow(frame, *window, DeviceRegion(region, dpr));
}

}  // namespace iv
