#pragma once
// TTitleBar: the skinned title bar that stands in for the window system's
// caption in a frameless window. It carries items (information text,
// drop-down menus, spacing, buttons) left and right, then the minimize,
// maximize and close buttons. Dragging the bar moves the window and a double
// click maximizes or restores it, both through the window system. When the
// bar is too narrow for every item, an information item's caption is cut
// with "…" as it is drawn (the caption itself stays whole), then items give
// way in the order of their ranks (see barfit.h); shown items never overlap.

#include <QFont>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QToolButton;

namespace skin {

enum class TTitleBarAlign { tbaLeft, tbaRight };
enum class TTitleBarItemStyle { bsInfo, bsMenu, bsSpacing, bsButton };

class TTitleBar;

class TTitleBarItem {
 public:
  QString Name;
  TTitleBarAlign Alignment = TTitleBarAlign::tbaLeft;
  TTitleBarItemStyle Style = TTitleBarItemStyle::bsInfo;
  int Width = 0;
  int Height = 0;
  int Spacing = 0;
  QMenu* DropdownMenu = nullptr;
  std::function<void()> OnClick;
  // When the bar is too narrow: the rank in which the item gives way (1
  // first, 0 never) and, for an information item, the least width its
  // caption is cut to before any item gives way.
  int GiveWay = 0;
  int LeastWidth = 0;
  // A font of the item's own instead of the bar's, set before the item is
  // laid out; its caption is centred in the item by its ink, so a glyph that
  // sits high or low in its line (an arrowhead) still lands in the middle.
  std::optional<QFont> Font;

  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& caption);
  bool Visible() const { return fVisible; }
  void SetVisible(bool visible);

 private:
  friend class TTitleBar;
  TTitleBar* fOwner = nullptr;
  QString fCaption;
  bool fVisible = true;
};

class TTitleBar : public QWidget {
  Q_OBJECT

 public:
  explicit TTitleBar(QWidget* parent = nullptr);
  ~TTitleBar() override;

  // Appends an item and returns it; items are addressed by their index.
  TTitleBarItem& AddItem(const QString& name, TTitleBarAlign alignment, TTitleBarItemStyle style,
                         const QString& caption, int width, int height);
  TTitleBarItem& Items(int index) { return *fItems.at(static_cast<size_t>(index)); }
  int ItemCount() const { return static_cast<int>(fItems.size()); }
  // Screen rectangle of an item in bar coordinates (empty while hidden).
  QRect ItemRect(int index) const;
  // Clicks an item as the mouse would: a drop-down opens its menu under it,
  // a button runs its OnClick.
  void ClickItem(int index);
  // What a changed item asked to paint again and is not painted yet.
  const QRegion& PendingRepaint() const { return fPendingRepaint; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Hands the window to the window system to be moved with the mouse.
  virtual void StartWindowMove();

 private:
  friend class TTitleBarItem;
  // Lays the items out again and paints again what `changed` shows and
  // whatever moved.
  void ItemChanged(const TTitleBarItem& changed);
  void Relayout();
  // The clickable item under `point`, or -1.
  int ClickableItemAt(const QPoint& point) const;
  void ToggleMaximized();

  std::vector<std::unique_ptr<TTitleBarItem>> fItems;
  std::vector<QRect> fItemRects;
  QRegion fPendingRepaint;
  QToolButton* fMinimize = nullptr;
  QToolButton* fMaximize = nullptr;
  QToolButton* fClose = nullptr;
  // Where a left press on the bar's own ground began: the window is moved
  // only once the mouse leaves it by the drag distance, so that a double
  // click still reaches the bar.
  std::optional<QPoint> fPressPos;
};

}  // namespace skin
