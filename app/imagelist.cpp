#include "app/imagelist.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <map>

namespace app {

namespace {

const QColor kInk(0x2B, 0x57, 0x9A);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kAccent(0x3C, 0x9A, 0x3C);

void DrawArrow(QPainter& p, const QRectF& box, bool up, const QColor& color) {
  const double cx = box.center().x();
  const double top = box.top() + 3, bottom = box.bottom() - 3;
  QPainterPath path;
  if (up) {
    path.moveTo(cx, top);
    path.lineTo(box.right() - 3, top + box.height() * 0.45);
    path.lineTo(cx + box.width() * 0.16, top + box.height() * 0.45);
    path.lineTo(cx + box.width() * 0.16, bottom);
    path.lineTo(cx - box.width() * 0.16, bottom);
    path.lineTo(cx - box.width() * 0.16, top + box.height() * 0.45);
    path.lineTo(box.left() + 3, top + box.height() * 0.45);
  } else {
    path.moveTo(cx, bottom);
    path.lineTo(box.right() - 3, bottom - box.height() * 0.45);
    path.lineTo(cx + box.width() * 0.16, bottom - box.height() * 0.45);
    path.lineTo(cx + box.width() * 0.16, top);
    path.lineTo(cx - box.width() * 0.16, top);
    path.lineTo(cx - box.width() * 0.16, bottom - box.height() * 0.45);
    path.lineTo(box.left() + 3, bottom - box.height() * 0.45);
  }
  path.closeSubpath();
  p.setPen(QPen(color.darker(140), 1.2));
  p.setBrush(color);
  p.drawPath(path);
}

void DrawMagnifier(QPainter& p, bool plus) {
  p.setPen(QPen(kInk, 2.5));
  p.setBrush(QColor(0xE8, 0xF2, 0xFC));
  p.drawEllipse(QRectF(4, 4, 18, 18));
  p.setPen(QPen(kInk.darker(130), 4.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(20, 20), QPointF(28, 28));
  p.setPen(QPen(kInk, 2.2));
  p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
  if (plus) p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
}

void DrawOpenFile(QPainter& p) {
  p.setPen(QPen(QColor(0x9A, 0x74, 0x1A), 1.2));
  p.setBrush(QColor(0xF4, 0xC8, 0x4A));
  p.drawRect(QRectF(3, 9, 24, 18));
  p.setBrush(QColor(0xFB, 0xDC, 0x7A));
  QPainterPath flap;
  flap.moveTo(3, 27);
  flap.lineTo(8, 14);
  flap.lineTo(30, 14);
  flap.lineTo(26, 27);
  flap.closeSubpath();
  p.drawPath(flap);
  p.setBrush(QColor(0xF4, 0xC8, 0x4A));
  p.drawRect(QRectF(3, 6, 9, 4));
}

void DrawPaste(QPainter& p) {
  p.setPen(QPen(QColor(0x6B, 0x4A, 0x2A), 1.2));
  p.setBrush(QColor(0xC8, 0x96, 0x5A));
  p.drawRoundedRect(QRectF(4, 5, 20, 24), 2, 2);
  p.setBrush(QColor(0x9A, 0x9A, 0xA0));
  p.drawRoundedRect(QRectF(9, 2, 10, 6), 1.5, 1.5);
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
  p.setBrush(kPaper);
  p.drawRect(QRectF(13, 12, 16, 18));
  p.setPen(QPen(kInk, 1));
  for (int y = 16; y <= 26; y += 3) p.drawLine(16, y, 26, y);
}

int PictureSide(TImageListIndex index) {
  const bool small = index == TImageListIndex::Button_Down || index == TImageListIndex::Button_Up;
  return small ? 30 : 32;
}

// The picture drawn for a screen of `ratio` device pixels per pixel: the same
// drawing in the same logical size, with as many device pixels as the
// screen shows.
QPixmap DrawPicture(TImageListIndex index, qreal ratio) {
  const int side = PictureSide(index);
  QPixmap pixmap(qRound(side * ratio), qRound(side * ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, side, side);
  switch (index) {
    case TImageListIndex::up: DrawArrow(p, box, true, kInk.lighter(150)); break;
    case TImageListIndex::down: DrawArrow(p, box, false, kInk.lighter(150)); break;
    case TImageListIndex::Button_Up: DrawArrow(p, box, true, kAccent); break;
    case TImageListIndex::Button_Down: DrawArrow(p, box, false, kAccent); break;
    case TImageListIndex::Zoom_In:
    case TImageListIndex::zoom: DrawMagnifier(p, true); break;
    case TImageListIndex::Zoom_Out:
    case TImageListIndex::zoom2: DrawMagnifier(p, false); break;
    case TImageListIndex::open_file_icon: DrawOpenFile(p); break;
    case TImageListIndex::paste_icon: DrawPaste(p); break;
  }
  return pixmap;
}

}  // namespace

QPixmap ImageList1Picture(TImageListIndex index) { return DrawPicture(index, 1.0); }

QSize ImageList1PictureSize(TImageListIndex index) {
  return QSize(PictureSide(index), PictureSide(index));
}

namespace {

// A picture of the list as an icon, drawn for a screen's scale when a paint
// first asks for it: a window's start draws only what its screen shows.
class TPictureIconEngine : public QIconEngine {
 public:
  explicit TPictureIconEngine(TImageListIndex index) : fIndex(index) {}

  QIconEngine* clone() const override { return new TPictureIconEngine(*this); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    return ImageList1PictureSize(fIndex).boundedTo(size);
  }

  // `size` in device pixels: the picture is drawn for as many device
  // pixels to a pixel as it asks for.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const qreal ratio = qMax(1.0, qreal(qMin(size.width(), size.height())) / PictureSide(fIndex));
    const int key = qRound(ratio * 100);
    auto drawn = fDrawn.find(key);
    if (drawn == fDrawn.end()) drawn = fDrawn.emplace(key, DrawPicture(fIndex, ratio)).first;
    QPixmap picture = drawn->second;
    picture.setDevicePixelRatio(1.0);
    // Asked for less than the picture's own size, the picture is reduced.
    if (picture.width() > size.width() || picture.height() > size.height())
      picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (mode == QIcon::Normal) return picture;
    // The other modes as the style makes them from the picture.
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, picture, &option);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatio();
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, picture);
  }

 private:
  TImageListIndex fIndex;
  std::map<int, QPixmap> fDrawn;  // by device pixels to a pixel, in hundredths
};

}  // namespace

QIcon ImageList1Icon(TImageListIndex index) { return QIcon(new TPictureIconEngine(index)); }

}  // namespace app
