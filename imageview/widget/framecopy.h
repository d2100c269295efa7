#pragma once
// Puts a widget's finished frame onto what its painter paints on. Drawn
// straight into the window's backing store, a frame is a plain copy of
// rows, shared out among threads: QPainter::drawImage copies it on one
// thread, which at 4K takes longer than drawing the frame did.

#include <QImage>
#include <QPainter>
#include <QRegion>

namespace iv {

// Draws `frame` (opaque 32-bit pixels, its device pixel ratio set) at the
// painted widget's origin, within `region` (the widget's logical
// coordinates). Copies the rows itself when the painter draws into a
// 32-bit image, moved by a whole number of device pixels and scaled by the
// frame's pixel ratio only; through drawImage otherwise.
void DrawFrame(QPainter& painter, const QImage& frame, const QRegion& region);

}  // namespace iv
