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

// The image the painter draws into with no more than a move by whole device
// pixels and the frame's scale; null otherwise.
QImage* PlainTarget(QPainter& painter, double dpr, QPoint& offset) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto* target = static_cast<QImage*>(device);
  if (!Is32Bit(target->format()) || painter.hasClipping() ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
    return nullptr;
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr ||
      t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
    return nullptr;
  offset = QPoint(int(t.dx()), int(t.dy()));
  return target;
}

// Copies `rect` of source to target at rect moved by `offset`, rows shared
// out among threads. Both 32-bit; the rectangle lies inside both.
void CopyRows(const QImage& source, QImage& target, const QRect& rect, QPoint offset) {
  const uchar* in = source.constBits();
  uchar* out = target.bits();
  const qsizetype inStride = source.bytesPerLine();
  const qsizetype outStride = target.bytesPerLine();
  const size_t bytes = size_t(rect.width()) * 4;
  ParallelRows(rect.height(), 64, [&](int begin, int end) {
    for (int y = rect.top() + begin; y < rect.top() + end; ++y)
      std::memcpy(out + outStride * (y + offset.y()) + (rect.left() + offset.x()) * 4,
                  in + inStride * y + rect.left() * 4, bytes);
  });
}

}  // namespace

void DrawFrame(QPainter& painter, const QImage& frame, const QRegion& region) {
  const double dpr = frame.devicePixelRatio();
  QPoint offset;
  QImage* target = PlainTarget(painter, dpr, offset);
  if (!target || frame.format() != QImage::Format_RGB32) {
    painter.drawImage(0, 0, frame);
    return;
  }
  // The region in the frame's device pixels, within the frame and the
  // target and the part of the target the painter may paint on.
  QRegion device = DeviceRegion(region, dpr) & frame.rect() & target->rect().translated(-offset);
  const QRegion clip = painter.paintEngine()->systemClip();
  if (!clip.isEmpty()) device &= clip.translated(-offset);
  for (const QRect& rect : device) CopyRows(frame, *target, rect, offset);
}

}  // namespace iv
