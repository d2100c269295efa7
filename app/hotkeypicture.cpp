#include "app/hotkeypicture.h"

#include "app/keytable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int kMargin = 34;
constexpr int kFirstRowTop = 96;
// The last row's tag ends about kMargin above the bottom of the part of the
// picture the help window shows (it cuts the picture's last rows of
// pixels), so that the drawing has the same room on every side there.
constexpr int kRowHeight = 41;
constexpr int kTagHeight = 29;
constexpr int kTagPadding = 10;
constexpr int kMeaningLeft = 210;

QFont Font(const char* family, int pixelSize, bool bold = false) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// A solid arrow as tall as a capital letter of `metrics`, in the letter
// cell that starts at `left`; the font's own arrow glyphs are a fraction of
// that and vanish when the picture is shown small.
QPainterPath ArrowPath(const QFontMetricsF& metrics, qreal left, qreal baseline, bool up) {
  const qreal cell = metrics.horizontalAdvance(QLatin1Char('M'));
  const qreal height = metrics.capHeight();
  const qreal centre = left + cell / 2;
  const qreal head = height * 0.5;
  const qreal shaft = std::max<qreal>(2, cell * 0.22);
  const qreal tip = up ? baseline - height : baseline;
  const qreal tail = up ? baseline : baseline - height;
  const qreal headBase = up ? tip + head : tip - head;
  QPainterPath arrow;
  arrow.setFillRule(Qt::WindingFill);
  arrow.moveTo(centre, tip);
  arrow.lineTo(centre + cell * 0.45, headBase);
  arrow.lineTo(centre - cell * 0.45, headBase);
  arrow.closeSubpath();
  arrow.addRect(
      QRectF(centre - shaft / 2, std::min(headBase, tail), shaft, std::abs(tail - headBase)));
  return arrow;
}

void DrawTag(QPainter& painter, const QString& text, int left, int centreY) {
  const QFont font = Font("DejaVu Sans Mono", 17);
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(text) + 2 * kTagPadding;
  const QRectF tag(left + 0.5, centreY - kTagHeight / 2 + 0.5, width, kTagHeight);
  QPainterPath outline;
  outline.addRoundedRect(tag, 5, 5);
  painter.fillPath(outline, QColor(0xEE, 0xF0, 0xF4));
  painter.setPen(QPen(QColor(0xA9, 0xB1, 0xBD), 1));
  painter.drawPath(outline);

  // Letters and arrows share the font's one cell width.
  const QColor ink(0x20, 0x24, 0x2A);
  const qreal baseline = tag.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  qreal x = tag.left() + kTagPadding;
  QString letters;
  for (const QChar c : text) {
    const bool up = c == QChar(0x2191);
    if (up || c == QChar(0x2193)) {
      painter.fillPath(ArrowPath(metrics, x, baseline, up), ink);
      letters += QLatin1Char(' ');
    } else {
      letters += c;
    }
    x += metrics.horizontalAdvance(c);
  }
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(QPointF(tag.left() + kTagPadding, baseline), letters);
}

}  // namespace

void PaintHotKeyPicture(QPainter& painter) {
  const int width = kHotKeyPictureSize.width();
  painter.fillRect(QRect(QPoint(0, 0), kHotKeyPictureSize), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  painter.setFont(Font("DejaVu Sans", 30, true));
  painter.setPen(Qt::black);
  painter.drawText(QRect(kMargin, 18, width - 2 * kMargin, 50), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Горячие клавиши"));
  painter.setPen(QPen(QColor(0xC8, 0xCD, 0xD4), 2));
  painter.drawLine(kMargin, 80, width - kMargin, 80);

  int top = kFirstRowTop;
  for (const TKeyEntry& entry : KeyTable()) {
    if (!entry.help) continue;
    const int centreY = top + kRowHeight / 2;
    DrawTag(painter, KeyText(entry), kMargin, centreY);
    painter.setFont(Font("DejaVu Sans", 19));
    painter.setPen(QColor(0x10, 0x10, 0x10));
    painter.drawText(QRect(kMeaningLeft, top, width - kMeaningLeft - kMargin, kRowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(entry.help));
    top += kRowHeight;
  }
}

QImage RenderHotKeyPicture(double scale, double devicePixelRatio) {
  const double pixels = scale * devicePixelRatio;
  QImage image(static_cast<int>(std::ceil(kHotKeyPictureSize.width() * pixels - 1e-9)),
               static_cast<int>(std::ceil(kHotKeyPictureSize.height() * pixels - 1e-9)),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(pixels, pixels);
  PaintHotKeyPicture(painter);
  painter.end();
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

}  // namespace app
