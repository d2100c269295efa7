#pragma once
// TFramelessResizer: lets a frameless window be resized by its edges. It
// watches the window's own mouse events in a thin border and hands the drag
// to the window system, so snapping and several monitors work as usual.

#include <QObject>

class QWidget;

namespace skin {

class TFramelessResizer : public QObject {
  Q_OBJECT

 public:
  // The window keeps `border` pixels free around its content for the edges.
  TFramelessResizer(QWidget* window, int border);

  // Which edges a point of the window lies on (empty: none).
  static Qt::Edges EdgesAt(const QSize& size, const QPoint& point, int border);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* fWindow;
  int fBorder;
};

}  // namespace skin
