// Draws the help window's hot-key picture: the heading and one row for each
// key of the program's key table that has a help line, the key in a small
// monospaced tag on the left and its line beside it, black on a white ground,
// 767 x 701 pixels, opaque. Usage:
//   render_hotkeys <output.png>
#include "app/keytable.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kWidth = 767;
constexpr int kHeight = 701;
constexpr int kMargin = 34;
constexpr int kFirstRowTop = 96;
constexpr int kRowHeight = 43;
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

void DrawTag(QPainter& painter, const QString& text, int left, int centreY) {
  const QFont font = Font("DejaVu Sans Mono", 17);
  const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * kTagPadding;
  const QRectF tag(left + 0.5, centreY - kTagHeight / 2 + 0.5, width, kTagHeight);
  QPainterPath outline;
  outline.addRoundedRect(tag, 5, 5);
  painter.fillPath(outline, QColor(0xEE, 0xF0, 0xF4));
  painter.setPen(QPen(QColor(0xA9, 0xB1, 0xBD), 1));
  painter.drawPath(outline);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x24, 0x2A));
  painter.drawText(tag, Qt::AlignCenter, text);
}

QImage Render() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  painter.setFont(Font("DejaVu Sans", 30, true));
  painter.setPen(Qt::black);
  painter.drawText(QRect(kMargin, 18, kWidth - 2 * kMargin, 50), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Горячие клавиши"));
  painter.setPen(QPen(QColor(0xC8, 0xCD, 0xD4), 2));
  painter.drawLine(kMargin, 80, kWidth - kMargin, 80);

  int top = kFirstRowTop;
  for (const app::TKeyEntry& entry : app::KeyTable()) {
    if (!entry.help) continue;
    const int centreY = top + kRowHeight / 2;
    DrawTag(painter, app::KeyText(entry), kMargin, centreY);
    painter.setFont(Font("DejaVu Sans", 19));
    painter.setPen(QColor(0x10, 0x10, 0x10));
    painter.drawText(QRect(kMeaningLeft, top, kWidth - kMeaningLeft - kMargin, kRowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(entry.help));
    top += kRowHeight;
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_hotkeys <output.png>\n");
    return 2;
  }
  if (!Render().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "render_hotkeys: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
