#pragma once
// How the zoomed picture lies in the view's client area, and the band in
// picture and in client coordinates.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cmath>

namespace iv {

class TImageView;

// The band in picture pixels, with an exclusive right and bottom.
struct BandRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const BandRect&) const = default;
  int Width() const { return x2 - x1; }
  int Height() const { return y2 - y1; }
};

struct ViewMapping {
  double scaleX = 1.0;  // display pixels per picture pixel
  double scaleY = 1.0;
  int originX = 0;      // client position of the picture's top-left corner
  int originY = 0;
  QSize picture;

  // Client coordinate of the left edge of picture column x: the first
  // display column whose nearest picture column is x.
  int ClientX(int x) const { return originX + int(std::ceil(x * scaleX - 0.5)); }
  int ClientY(int y) const { return originY + int(std::ceil(y * scaleY - 0.5)); }
  QPointF ToPicture(QPointF client) const {
    return {(client.x() - originX) / scaleX, (client.y() - originY) / scaleY};
  }
  QRect ClientRect(const BandRect& band) const {
    return QRect(QPoint(ClientX(band.x1), ClientY(band.y1)),
                 QPoint(ClientX(band.x2) - 1, ClientY(band.y2) - 1));
  }
};

// The view's logical pixel `value` in device pixels, dpr device pixels to
// a logical one.
inline int ToDevice(int value, double dpr) { return int(std::lround(value * dpr)); }

// The mapping in logical client pixels, or with dpr in the device pixels
// of a screen with that many device pixels to a logical one.
ViewMapping MappingOf(const TImageView& view, double dpr = 1.0);
// The view's band; an empty rectangle when nothing is selected.
BandRect BandOf(const TImageView& view);

}  // namespace iv
