/*
 * Draws a custom title bar: the bar owns its TTitleBarItem objects, Relayout turns them into
 * fItemRects (indexed like fItems) and places the three window buttons, and paintEvent draws the
 * items from those rectangles. Items report caption and visibility changes back through
 * ItemChanged, which lays out again and repaints only the rectangles that moved or changed,
 * collecting them in fPendingRepaint until painted. Left presses on clickable items open their
 * menu or run their callback; elsewhere a drag moves the window and a double click toggles
 * maximized.
 */
#include "skin/titlebar.h"

#include "skin/barfit.h"
#include "skin/windowbutton.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cmath>

namespace skin {

namespace {

// The buttons are kBarHeight - 2 tall and placed at y 1, which keeps the top row and the separator
// line on the bottom row clear.
constexpr int kBarHeight = 30;
constexpr int kMargin = 6;
constexpr int kSystemButtonWidth = 36;

QToolButton* MakeSystemButton(QWidget* parent, const QString& objectName, TWindowGlyph glyph) {
  auto* button = new TWindowButton(glyph, parent);
  button->setObjectName(objectName);
  button->setFixedSize(kSystemButtonWidth, kBarHeight - 2);
  return button;
}

// Draws `text` in the painter's font with the middle of its ink on the middle
// of `rect`.
void DrawInkCentred(QPainter& painter, const QRect& rect, const QString& text) {
  // The path starts at baseline 0, and its bounding rectangle holds only the glyphs' outlines, so
  // the centring uses the visible ink rather than the font's ascent and descent.
  QPainterPath path;
  path.addText(0, 0, painter.font(), text);
  const QRectF ink = path.boundingRect();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Shifting by the difference of the two centres moves the ink's middle onto the rectangle's
  // middle.
  painter.translate(QRectF(rect).center() - ink.center());
  painter.fillPath(path, painter.pen().color());
  painter.restore();
}

}  // namespace

void TTitleBarItem::SetCaption(const QString& caption) {
  // An unchanged caption does nothing, so no layout or repaint follows.
  if (fCaption == caption) return;
  fCaption = caption;
  // An item not yet added to a bar only stores the value.
  if (fOwner) fOwner->ItemChanged(*this);
}

void TTitleBarItem::SetVisible(bool visible) {
  if (fVisible == visible) return;
  fVisible = visible;
  if (fOwner) fOwner->ItemChanged(*this);
}

TTitleBar::TTitleBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TitleBar"));
  setAttribute(Qt::WA_StyledBackground, true);
  setFixedHeight(kBarHeight);
  setMouseTracking(true);
  fMinimize = MakeSystemButton(this, QStringLiteral("TitleBarMinimize"), TWindowGlyph::wgMinimize);
  fMaximize = MakeSystemButton(this, QStringLiteral("TitleBarMaximize"), TWindowGlyph::wgMaximize);
  fClose = MakeSystemButton(this, QStringLiteral("TitleBarClose"), TWindowGlyph::wgClose);
  connect(fMinimize, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
  connect(fMaximize, &QToolButton::clicked, this, &TTitleBar::ToggleMaximized);
  connect(fClose, &QToolButton::clicked, this, [this] { window()->close(); });
}

TTitleBar::~TTitleBar() = default;

TTitleBarItem& TTitleBar::AddItem(const QString& name, TTitleBarAlign alignment,
                                  TTitleBarItemStyle style, const QString& caption, int width,
                                  int height) {
  // Items live behind unique_ptr, so the returned reference stays valid when fItems grows.
  auto item = std::make_unique<TTitleBarItem>();
  item->Name = name;
  item->Alignment = alignment;
  item->Style = style;
  item->fCaption = caption;
  item->Width = width;
  item->Height = height;
  item->fOwner = this;
  fItems.push_back(std::move(item));
  // Laying out at once makes ItemRect valid for the new item straight away.
  Relayout();
  return *fItems.back();
}

QRect TTitleBar::ItemRect(int index) const {
  // An index out of range gives an empty rectangle.
  if (index < 0 || index >= static_cast<int>(fItemRects.size())) return {};
  return fItemRects[static_cast<size_t>(index)];
}

void TTitleBar::ClickItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  TTitleBarItem& item = Items(index);
  // A hidden item ignores clicks, also when ClickItem is called from code.
  if (!item.Visible()) return;
  if (item.Style == TTitleBarItemStyle::bsMenu && item.DropdownMenu) {
    const QRect rect = ItemRect(index);
    item.DropdownMenu->popup(mapToGlobal(rect.bottomLeft()));
  } else if (item.Style == TTitleBarItemStyle::bsButton && item.OnClick) {
    item.OnClick();
  }
}

QSize TTitleBar::sizeHint() const { return {400, kBarHeight}; }

void TTitleBar::ItemChanged(const TTitleBarItem& changed) {
  // The old rectangles are copied first, so they can be compared with the new ones.
  const std::vector<QRect> before = fItemRects;
  Relayout();
  QRegion dirty;
  for (size_t i = 0; i < fItems.size(); ++i) {
    const QRect was = i < before.size() ? before[i] : QRect();
    // Both the old and the new rectangle are repainted, so a place an item left is cleared;
    // widening one left item moves every later left item, so they all become dirty too.
    if (fItemRects[i] != was || fItems[i].get() == &changed) dirty += QRegion(was) + fItemRects[i];
  }
  fPendingRepaint += dirty;
  update(dirty);
}

// Left items run from the left edge; right items, in their order, end just
// before the window buttons. An item grows to fit a caption wider than its
// design width. When the room between the window's edge and its buttons
// runs short, the items share it by their ranks (barfit.h), so the window
// can still be made as narrow as the user likes.
void TTitleBar::Relayout() {
  // Hidden and given-way items keep an empty rectangle, which ItemRect, painting and hit testing
  // rely on.
  fItemRects.assign(fItems.size(), QRect());
  std::vector<TBarEntry> entries;
  std::vector<size_t> shown;
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TTitleBarItem& item = *fItems[i];
    if (!item.Visible()) continue;
    // Glyphs take fractions of a pixel: the whole text's width is rounded
    // up, so that a caption with room is never cut.
    const QFontMetricsF metrics(item.Font.value_or(font()));
    int width = item.Width;
    if (item.Style != TTitleBarItemStyle::bsSpacing) {
      // 10 pixels are the 5-pixel padding on each side that paintEvent removes; a menu adds 14 for
      // its arrow. Example: a menu caption 52.3 pixels wide gives 53 + 10 + 14 = 77, unless Width
      // is larger.
      const int arrow = item.Style == TTitleBarItemStyle::bsMenu ? 14 : 0;
      const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(item.Caption())));
      width = std::max(width, text + 10 + arrow);
    }
    // For a right item the spacing is a gap left of its rectangle; for a left item it stays inside
    // its rectangle.
    width += item.Spacing;
    // Only info items can be cut, down to LeastWidth; all other items can only give way whole.
    const int least = item.Style == TTitleBarItemStyle::bsInfo ? item.LeastWidth : width;
    entries.push_back({width, least, item.GiveWay});
    shown.push_back(i);
  }
  // The three buttons take the last 108 pixels; at a width of 400 they start at 292 and the items
  // share 292 - 12 = 280.
  const int buttonsLeft = width() - 3 * kSystemButtonWidth;
  const std::vector<int> widths = FitBar(entries, buttonsLeft - 2 * kMargin);
  int rightTotal = 0;
  for (size_t k = 0; k < shown.size(); ++k)
    if (fItems[shown[k]]->Alignment == TTitleBarAlign::tbaRight) rightTotal += widths[k];
  int left = kMargin;
  // Right items are packed so the last one ends kMargin before the buttons: with 100 pixels of
  // right items and buttonsLeft 292 they start at 186.
  int right = buttonsLeft - kMargin - rightTotal;
  for (size_t k = 0; k < shown.size(); ++k) {
    const TTitleBarItem& item = *fItems[shown[k]];
    // Items FitBar gave 0 keep their empty rectangle.
    if (widths[k] <= 0) continue;
    // An item taller than the bar is cut to the bar's height and centred vertically.
    const int h = std::min(item.Height, height());
    const int top = (height() - h) / 2;
    if (item.Alignment == TTitleBarAlign::tbaLeft) {
      fItemRects[shown[k]] = QRect(left, top, widths[k], h);
      left += widths[k];
    } else {
      fItemRects[shown[k]] = QRect(right + item.Spacing, top, widths[k] - item.Spacing, h);
      right += widths[k];
    }
  }
  fMinimize->move(buttonsLeft, 1);
  fMaximize->move(buttonsLeft + kSystemButtonWidth, 1);
  fClose->move(buttonsLeft + 2 * kSystemButtonWidth, 1);
}

void TTitleBar::paintEvent(QPaintEvent* event) {
  // The part painted now is no longer pending.
  fPendingRepaint -= event->region();
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setPen(QColor(0xD0, 0xD0, 0xD0));
  painter.drawLine(0, height() - 1, width(), height() - 1);
  // The pointer's place is asked of the window system (a round trip to
  // it) only when the pointer is over the bar.
  const bool hovered = underMouse();
  const QPoint mouse = hovered ? mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TTitleBarItem& item = *fItems[i];
    const QRect r = fItemRects[i];
    // Only items whose rectangle meets the region being painted are drawn.
    if (!item.Visible() || r.isEmpty() || item.Style == TTitleBarItemStyle::bsSpacing ||
        !event->region().intersects(r))
      continue;
    const bool clickable = item.Style != TTitleBarItemStyle::bsInfo;
    if (clickable && hovered && r.contains(mouse)) {
      painter.fillRect(r, QColor(0xE0, 0xE8, 0xF4));
      painter.setPen(QColor(0xA8, 0xC0, 0xE0));
      painter.setBrush(Qt::NoBrush);  // a frame only: the fill above stays
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.setPen(palette().windowText().color());
    painter.setFont(item.Font.value_or(font()));
    // The 5-pixel padding matches the 10 pixels Relayout adds to each caption.
    QRect textRect = r.adjusted(5, 0, -5, 0);
    if (item.Style == TTitleBarItemStyle::bsMenu) {
      const int ax = r.right() - 10;
      const int ay = r.center().y();
      QPolygon arrow;
      arrow << QPoint(ax - 3, ay - 1) << QPoint(ax + 3, ay - 1) << QPoint(ax, ay + 2);
      painter.save();
      painter.setBrush(palette().windowText());
      painter.drawPolygon(arrow);
      painter.restore();
      // The text stops 16 pixels before the right edge, clear of the arrow centred 10 pixels in.
      textRect.setRight(r.right() - 16);
    }
    // An item with its own font is drawn over its whole rectangle with its ink centred, without
    // eliding.
    if (item.Font) {
      DrawInkCentred(painter, r, item.Caption());
      continue;
    }
    // Info items, the only ones that can be cut, are left-aligned; others are centred, and a
    // caption wider than its room ends in an ellipsis.
    const int alignment = item.Style == TTitleBarItemStyle::bsInfo ? Qt::AlignLeft : Qt::AlignHCenter;
    const QString shown =
        painter.fontMetrics().elidedText(item.Caption(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, alignment | Qt::AlignVCenter, shown);
  }
}

// The first matching item's index, or -1 when the point is on no visible clickable item.
int TTitleBar::ClickableItemAt(const QPoint& point) const {
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TTitleBarItem& item = *fItems[i];
    if (item.Visible() && item.Style != TTitleBarItemStyle::bsInfo &&
        item.Style != TTitleBarItemStyle::bsSpacing && fItemRects[i].contains(point))
      return static_cast<int>(i);
  }
  return -1;
}

void TTitleBar::ToggleMaximized() {
  window()->isMaximized() ? window()->showNormal() : window()->showMaximized();
}

void TTitleBar::StartWindowMove() {
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void TTitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // An item acts on the press itself, and no drag is recorded for it.
  const int item = ClickableItemAt(event->pos());
  if (item >= 0) return ClickItem(item);
  fPressPos = event->pos();
}

void TTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (!fPressPos || !(event->buttons() & Qt::LeftButton)) return;
  // A press becomes a window move only after the pointer travels the drag distance, so a plain
  // click on the bar moves nothing; resetting fPressPos starts one move per press.
  if ((event->pos() - *fPressPos).manhattanLength() < QApplication::startDragDistance()) return;
  fPressPos.reset();
  StartWindowMove();
}

void TTitleBar::mouseReleaseEvent(QMouseEvent*) { fPressPos.reset(); }

// A double click on a clickable item is a second click on it; anywhere else
// on the bar it maximizes or restores the window, as the maximize button.
void TTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int item = ClickableItemAt(event->pos());
  if (item >= 0) return ClickItem(item);
  // Dropping the recorded press keeps a later mouse move from starting a window move after the
  // toggle.
  fPressPos.reset();
  ToggleMaximized();
}

// Laying out on resize keeps the buttons at the right edge and reshares the room between the
// items.
void TTitleBar::resizeEvent(QResizeEvent*) { Relayout(); }

// The maximize button follows its window's state.
void TTitleBar::showEvent(QShowEvent*) { window()->installEventFilter(this); }

bool TTitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window() && event->type() == QEvent::WindowStateChange) fMaximize->update();
  return QWidget::eventFilter(watched, event);
}

bool TTitleBar::event(QEvent* event) {
  // Painting reads the pointer's place, so repainting on every move or leave makes the hover
  // highlight follow the pointer.
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) update();
  // A new font changes the captions' widths, so the items are laid out again.
  if (event->type() == QEvent::FontChange) Relayout();
  return QWidget::event(event);
}

}  // namespace skin
