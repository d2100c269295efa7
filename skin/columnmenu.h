#pragma once
// TColumnMenu: a drop-down menu whose items stand in columns of a fixed
// number of rows, as a menu with column breaks shows them.

#include <QList>
#include <QMenu>

class QGridLayout;

namespace skin {

class TColumnMenu : public QMenu {
  Q_OBJECT

 public:
  TColumnMenu(int rowsPerColumn, QWidget* parent = nullptr);

  // Appends an item; a click on it triggers the returned action and closes
  // the menu.
  QAction* AddItem(const QString& caption);
  const QList<QAction*>& Items() const { return fItems; }

 private:
  // The items' buttons are made when the menu is first shown, so that a
  // window that holds the menu does not wait for them as it starts.
  void AddButtons();

  int fRowsPerColumn;
  QList<QAction*> fItems;
  int fButtons = 0;  // items that have their button
  QGridLayout* fGrid = nullptr;
};

}  // namespace skin
