#pragma once
// What the view draws over the composed picture: the background's pattern
// around the picture, the pixel grid, the band's frame and grips, and the
// hint shown while the band is dragged.

#include "imageview/model/ivtypes.h"
#include "viewmapping.h"

#include <QRect>
#include <QRgb>
#include <QString>

class QPainter;

namespace iv {

// Paints the pattern of `style` in the client area outside `picture` (the
// plain colour is already there).
void PaintBackgroundStyle(QPainter& painter, const QRect& client, const QRect& picture,
                          TIVBackgroundStyle style, QRgb background);

// Lines between picture pixels inside `picture`, once a pixel is shown at
// least kGridMinScale logical pixels wide. `unit` is the number of device
// pixels to a logical one when mapping and picture are in device pixels:
// lines are that wide.
constexpr double kGridMinScale = 4.0;
void PaintGrid(QPainter& painter, const ViewMapping& mapping, const QRect& picture, int unit = 1);

// The band's outline (kBandOutlineWidth one-pixel lines, dark and light in
// turn, the dark one along the band) and its grips, all outside its client
// rectangle. Lines and grips are `unit` times as wide when the band is in
// device pixels.
constexpr int kBandOutlineWidth = 4;
void PaintBandFrame(QPainter& painter, const QRect& band, int unit = 1);

// A small box with `text` beside the pointer at `pos`, kept inside `client`.
void PaintHint(QPainter& painter, const QString& text, QPoint pos, const QRect& client);

}  // namespace iv
