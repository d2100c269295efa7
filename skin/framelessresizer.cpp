/*
 * Filters a frameless window's own events: hover positions in a border band set the matching
 * resize cursor, and a left press in that band hands the resize to the window system through
 * startSystemResize. EdgesAt is the geometry step shared by hover and press, and CursorFor picks
 * the cursor from the edge set it returns.
 */
#include "skin/framelessresizer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace skin {

namespace {

// Corners are tested before single edges, so a point on two edges gets a diagonal cursor.
Qt::CursorShape CursorFor(Qt::Edges edges) {
  const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
  const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
  if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
  if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
  if (left || right) return Qt::SizeHorCursor;
  if (top || bottom) return Qt::SizeVerCursor;
  return Qt::ArrowCursor;
}

}  // namespace

TFramelessResizer::TFramelessResizer(QWidget* window, int border)
    : QObject(window), fWindow(window), fBorder(border) {
  // Mouse tracking and WA_Hover make the window receive HoverMove events with no button held,
  // which the cursor update needs.
  window->setMouseTracking(true);
  window->setAttribute(Qt::WA_Hover, true);
  window->installEventFilter(this);
}

// Example with size 200x100 and border 4: (2, 50) is LeftEdge, (198, 2) is RightEdge|TopEdge,
// (100, 50) is empty.
Qt::Edges TFramelessResizer::EdgesAt(const QSize& size, const QPoint& point, int border) {
  Qt::Edges edges;
  if (point.x() < border) edges |= Qt::LeftEdge;
  if (point.x() >= size.width() - border) edges |= Qt::RightEdge;
  if (point.y() < border) edges |= Qt::TopEdge;
  if (point.y() >= size.height() - border) edges |= Qt::BottomEdge;
  return edges;
}

bool TFramelessResizer::eventFilter(QObject* watched, QEvent* event) {
  // A maximized window is not resized from its edges: every event then passes on untouched.
  if (watched != fWindow || fWindow->isMaximized()) return false;
  switch (event->type()) {
    case QEvent::HoverMove: {
      const auto* hover = static_cast<QHoverEvent*>(event);
      const Qt::Edges edges = EdgesAt(fWindow->size(), hover->position().toPoint(), fBorder);
      if (edges) fWindow->setCursor(CursorFor(edges));
      else fWindow->unsetCursor();
      return false;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
      // The hover events are only asked for the edges' cursor: the window
      // looks the same with the pointer over it or not, so the whole window
      // is not painted again as the pointer comes or goes.
      return true;
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const Qt::Edges edges = EdgesAt(fWindow->size(), mouse->position().toPoint(), fBorder);
      // windowHandle is null until the window has a native window, so the press then goes on to
      // the window.
      if (mouse->button() == Qt::LeftButton && edges && fWindow->windowHandle()) {
        fWindow->windowHandle()->startSystemResize(edges);
        // Consuming the press keeps the window's own handlers from also acting on it.
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace skin
