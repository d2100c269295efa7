#pragma once
// Puts a widget's frame onto what its painter paints on. Drawn straight
// into the window's backing store, a frame is a plain copy of rows, shared
// out among threads (QPainter::drawImage copies it on one thread, which at
// 4K takes longer than drawing the frame did), or the rows are put there
// while the frame is drawn, each as soon as it is done.

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <optional>

namespace iv {

// The image a painter draws into plainly: the widget's device pixel (x, y)
// is pixel (x, y) + offset of `image`.
struct WindowImage {
  QImage* image = nullptr;
  QPoint offset;
  QRegion area;  // the widget's device pixels the painter may paint on
};

// The image the painter draws into, when that is a 32-bit image, moved by a
// whole number of device pixels and scaled by `dpr` only, with nothing but
// the system's clip; nothing otherwise.
std::optional<WindowImage> PlainWindowImage(QPainter& painter, double dpr);

// Copies `region` (the widget's device pixels, within window.area) of
// `frame` (32-bit, the widget's device pixels) into the window image, rows
// shared out among threads.
void CopyToWindow(const QImage& frame, const WindowImage& window, const QRegion& region);

// Draws `frame` (opaque 32-bit pixels, its device pixel ratio set) at the
// painted widget's origin, within `region` (the widget's logical
// coordinates): a copy of rows where PlainWindowImage allows, drawImage
// otherwise.
void DrawFrame(QPainter& painter, const QImage& frame, const QRegion& region);

}  // namespace iv
