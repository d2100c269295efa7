/*
 * Draws a grid every 20 pixels, symbols and optional noise, with a fixed random seed, so equal
 * arguments always give equal pixels.
 */
#include "bench/common/chartpicture.h"

#include <QPainter>
#include <QRandomGenerator>

namespace bench {

QImage ChartPicture(int width, int height, bool withNoise) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QColor(60, 60, 60));
  for (int x = 0; x < width; x += 20) painter.drawLine(x, 0, x, height - 1);
  for (int y = 0; y < height; y += 20) painter.drawLine(0, y, width - 1, y);
  QRandomGenerator random(1003);
  const QColor colours[] = {Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta};
  for (int y = 0; y < height; y += 20)
    for (int x = 0; x < width; x += 20)
      if (random.bounded(3) == 0)
        painter.fillRect(x + 4, y + 4, 12, 12, colours[random.bounded(4)]);
  painter.end();
  if (withNoise) {
    // Noise hits width*height/50 random pixels, for example 480000 at 6000x4000, XORing one byte
    // of three (Format_RGB888) with a value below 64.
    for (int i = 0; i < width * height / 50; ++i) {
      uchar* pixel = image.scanLine(random.bounded(height)) + 3 * random.bounded(width);
      pixel[random.bounded(3)] ^= static_cast<uchar>(random.bounded(64));
    }
  }
  return image;
}

}  // namespace bench
