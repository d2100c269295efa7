#pragma once
// What the view shows, in the device pixels of its client area, and what a
// change from one such state to another alters on the screen: the pixels
// the picture's scrolling moves and the region that must be drawn again.

#include "imageview/model/imageview.h"
#include "imageview/model/ivtypes.h"
#include "resampler.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>

#include <cstdint>

namespace iv {

struct ViewScene {
  bool valid = false;  // false: nothing is known to be on the screen
  double dpr = 1.0;    // device pixels to a logical pixel
  QSize client;        // all sizes and places in device pixels
  uint64_t picture = 0;  // the picture and its pixels (see ViewRenderer)
  double zoomX = 0.0;
  double zoomY = 0.0;
  ResampleKernel kernel = ResampleKernel::Nearest;
  QPoint view;             // scroll offsets
  QRect picturePlace;      // client pixels the picture covers
  bool selected = false;
  QRect band;              // client rectangle of the band, when selected
  bool markOuter = false;
  bool bandVisible = false;  // the band's outline and grips are drawn
  QRgb background = 0;
  TIVBackgroundStyle backgroundStyle = TIVBackgroundStyle::ivbsSolid;
  bool grid = false;
  QString hint;
  QPoint hintPos;

  bool operator==(const ViewScene&) const = default;
};

// Where a view placed as `place` (see TImageView::Placement) shows its
// picture on a client area of `client` device pixels, dpr of them to a
// logical pixel: the offsets into the zoomed picture and the client pixels
// the picture covers.
struct DevicePlace {
  QPoint view;
  QRect picturePlace;
};
DevicePlace DevicePlaceOf(const TImageView::Placement& place, QSize client, double dpr);

// The scene of `view` in a client area of logical size `client` on a screen
// with dpr device pixels to a logical one, with the drag hint `hint` at
// hintPos; pictureKey identifies its picture.
ViewScene SceneOf(const TImageView& view, QSize client, double dpr, uint64_t pictureKey,
                  const QString& hint, QPoint hintPos);

// Device pixels to a logical one, as a whole number for line widths.
int PixelUnit(double dpr);
// The device pixels that cover logical `region`, and the logical pixels
// that cover device `region`.
QRegion DeviceRegion(const QRegion& region, double dpr);
QRegion LogicalRegion(const QRegion& region, double dpr);

struct SceneChange {
  QPoint scroll;   // the pixels on the screen move by this much first
  QRegion region;  // then this region is drawn again
};

// The least work that turns the screen showing `before` into one showing
// `after`: a scroll of the pixels when only the offsets moved (the picture
// and its overlays move with them) and at least half of the client area
// stays in sight, the band's old and new surroundings when the band
// changed, the whole client area when anything else did.
// In device pixels.
SceneChange ChangeBetween(const ViewScene& before, const ViewScene& after);
// The same change in logical pixels; a scroll by no whole number of them
// turns into drawing the whole client area of logical size `client`.
SceneChange LogicalChange(const SceneChange& change, double dpr, QSize client);

// Client pixels the band's drawing (its outline, grips and the change of
// the darkening) may touch: the band's client rectangle and its reach,
// with `unit` device pixels to a logical one.
QRect BandSurroundings(const QRect& band, int unit = 1);

}  // namespace iv
