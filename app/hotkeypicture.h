#pragma once
// The help window's hot-key picture: the heading and one row for each key of
// the key table that has a help line, the key in a small monospaced tag on the
// left and its meaning beside it, black on a white ground, drawn as lines and
// text at any size, so that it is sharp at every scale and device pixel ratio. Its design size is 767 x 701.

#include <QImage>
#include <QSize>

class QPainter;

namespace app {

inline constexpr QSize kHotKeyPictureSize(767, 701);

// Draws the picture at its design size on `painter`, white ground included.
void PaintHotKeyPicture(QPainter& painter);

// The picture drawn `scale` times its design size (rounded up to whole
// pixels) for a screen with `devicePixelRatio` device pixels to a logical
// one: the image carries that ratio, opaque.
QImage RenderHotKeyPicture(double scale, double devicePixelRatio);

}  // namespace app
