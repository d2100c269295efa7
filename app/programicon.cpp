/*
 * Paints the program's icon at any square size into a transparent image: a white rounded sheet,
 * darkened above and below a light horizontal band, a grey grid, three red dots and a blue band
 * frame. They are drawn in that order, so the frame lies on top.
 */
#include "app/programicon.h"

#include <QPainter>

namespace app {

QImage ProgramIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  // Every length is given on a 64-unit grid and multiplied by s: for size 32, s is 0.5 and the
  // sheet spans 2 to 30 pixels.
  const double s = size / 64.0;
  const QRectF sheet(4 * s, 4 * s, 56 * s, 56 * s);
  p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5 * s));
  p.setBrush(Qt::white);
  p.drawRoundedRect(sheet, 4 * s, 4 * s);
  // Darkened chart outside the band, the band itself light.
  const QRectF band(sheet.left(), 30 * s, sheet.width(), 10 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x61, 0x61, 0x61, 110));
  p.drawRect(QRectF(sheet.left() + 1 * s, sheet.top() + 1 * s, sheet.width() - 2 * s, band.top() - sheet.top() - 1 * s));
  p.drawRect(QRectF(sheet.left() + 1 * s, band.bottom(), sheet.width() - 2 * s, sheet.bottom() - band.bottom() - 1 * s));
  p.setPen(QPen(QColor(0x99, 0x99, 0x99), 0.8 * s));
  for (double x = sheet.left() + 8 * s; x < sheet.right() - 1; x += 8 * s) p.drawLine(QPointF(x, sheet.top() + 2 * s), QPointF(x, sheet.bottom() - 2 * s));
  for (double y = sheet.top() + 8 * s; y < sheet.bottom() - 1; y += 8 * s) p.drawLine(QPointF(sheet.left() + 2 * s, y), QPointF(sheet.right() - 2 * s, y));
  // A few stitches of colour, and the band's frame.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xC0, 0x39, 0x2B));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF((16 + 16 * i) * s, 35 * s), 2.6 * s, 2.6 * s);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x2B, 0x57, 0x9A), 2.5 * s));
  p.drawRect(band);
  return icon;
}

}  // namespace app
