/*
 * Builds test pictures and captures what the image view widget draws or shows. Pictures come from
 * a seeded generator, a colour function or smooth waves. Drawn renders the viewport again into a
 * fresh image, OnScreen reads the window's backing store without repainting, and
 * OnScreenWhileLocked repaints under the view's paint lock before reading. MaxChannelDifference
 * compares two such captures byte by byte.
 */
#include "widget_test_support.h"

#include <QBackingStore>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace widgettest {

QImage NoisePicture(int width, int height, uint32_t seed, QImage::Format format) {
  QImage image(width, height, QImage::Format_RGB32);
  // The seed is scrambled into the starting state. Each draw then takes one linear congruential
  // step and uses the top byte of the state, 0 to 255, as one channel.
  uint32_t state = seed * 2654435761u + 1;
  auto channel = [&state] {
    state = state * 1664525u + 1013904223u;
    const int v = int(state >> 24);
    // A draw of 97 becomes 98 rather than being drawn again, so the values that follow stay
    // unchanged.
    return v == 97 ? 98 : v;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(channel(), channel(), channel()));
  // Pixels are always set in RGB32 and converted to the requested format only at the end.
  return image.convertToFormat(format);
}

QImage PictureOf(int width, int height, const std::function<QRgb(int, int)>& colourAt) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, colourAt(x, y));
  return image;
}

QImage SmoothPicture(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y,
                     qRgb(int(127.5 + 127.5 * std::sin(x * 0.05)),
                          int(127.5 + 127.5 * std::cos(y * 0.04)), (x + y) * 255 / (width + height)));
  return image.convertToFormat(format);
}

std::unique_ptr<iv::TImageViewWidget> NewWidget(QSize size) {
  auto w = std::make_unique<iv::TImageViewWidget>();
  w->resize(size);
  w->View().SetSelectionOptions(kChartOptions);
  w->show();
  // A window that is not exposed in time counts as a test failure, but the widget is still
  // returned.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  return w;
}

void Load(iv::TImageViewWidget& widget, const QImage& picture) {
  widget.View().IVBitmap()->CopyFromTBitmap(picture);
  widget.View().Update();
}

QImage Drawn(iv::TImageViewWidget& widget) {
  // A 24-bit image: the view paints its frame onto it with QPainter, not by
  // the row copies that put it into a window, so that those are checked.
  const double dpr = widget.viewport()->devicePixelRatioF();
  // The image is sized in device pixels and given the viewport's ratio, so render paints at full
  // device resolution. Afterwards the ratio is reset to 1, so each pixel index stands for one
  // device pixel.
  QImage image(widget.viewport()->size() * dpr, QImage::Format_RGB888);
  image.setDevicePixelRatio(dpr);
  widget.viewport()->render(&image);
  image = image.convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1.0);
  return image;
}

QImage OnScreen(iv::TImageViewWidget& widget) {
  // The window's backing store holds the pixels as painted.
  const auto* store = dynamic_cast<const QImage*>(widget.backingStore()->paintDevice());
  // When the store's paint device is not a QImage, an empty image is returned.
  if (store == nullptr) return QImage();
  const double dpr = store->devicePixelRatio();
  // The viewport's origin in window coordinates, scaled to device pixels, is where the viewport's
  // pixels start in the store.
  const QPoint at = widget.viewport()->mapTo(widget.window(), QPoint(0, 0)) * dpr;
  QImage image = store->copy(QRect(at, widget.viewport()->size() * dpr))
                     .convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1.0);
  return image;
}

QImage OnScreenWhileLocked(iv::TImageViewWidget& widget) {
  widget.View().LockPaint();
  widget.viewport()->repaint();
  // repaint paints at once, so the store is read after the locked paint and before the lock is
  // lifted.
  const QImage shown = OnScreen(widget);
  widget.View().UnLockPaint();
  return shown;
}

int MaxChannelDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  // Both images are converted to premultiplied ARGB so images of different formats compare by
  // value. Translucent colours are therefore compared after scaling by their alpha.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int worst = 0;
  for (int row = 0; row < x.height(); ++row) {
    const uint8_t* p = x.constScanLine(row);
    const uint8_t* q = y.constScanLine(row);
    // Only width * 4 bytes of each row are read, so row padding is skipped; two empty images give
    // 0.
    for (int i = 0; i < x.width() * 4; ++i) worst = std::max(worst, std::abs(p[i] - q[i]));
  }
  return worst;
}

}  // namespace widgettest
