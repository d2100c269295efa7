/*
 * Builds a menu whose only action is a widget holding a grid. AddItem collects actions; on each
 * aboutToShow, AddButtons makes a tool button for every item added since the last showing and
 * places item n at row n % rows, column n / rows.
 */
#include "skin/columnmenu.h"

#include <QGridLayout>
#include <QToolButton>
#include <QWidgetAction>

namespace skin {

TColumnMenu::TColumnMenu(int rowsPerColumn, QWidget* parent)
    : QMenu(parent), fRowsPerColumn(rowsPerColumn) {
  auto* grid = new QWidget(this);
  fGrid = new QGridLayout(grid);
  fGrid->setContentsMargins(2, 2, 2, 2);
  fGrid->setSpacing(0);
  auto* holder = new QWidgetAction(this);
  holder->setDefaultWidget(grid);
  addAction(holder);
  connect(this, &QMenu::aboutToShow, this, &TColumnMenu::AddButtons);
}

QAction* TColumnMenu::AddItem(const QString& caption) {
  auto* item = new QAction(caption, this);
  fItems.append(item);
  connect(item, &QAction::triggered, this, &QMenu::close);
  return item;
}

void TColumnMenu::AddButtons() {
  for (; fButtons < fItems.size(); ++fButtons) {
    auto* button = new QToolButton(fGrid->parentWidget());
    button->setObjectName(QStringLiteral("ColumnMenuItem"));
    button->setAutoRaise(true);
    button->setDefaultAction(fItems.at(fButtons));
    button->setMinimumWidth(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Example with 4 rows per column: item 5 goes to row 1, column 1; fButtons continues from
    // where the last showing stopped.
    fGrid->addWidget(button, fButtons % fRowsPerColumn, fButtons / fRowsPerColumn);
  }
}

}  // namespace skin
