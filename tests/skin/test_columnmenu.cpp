#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "skin/columnmenu.h"
#include "tests/common/qtapplication.h"

namespace {

class ColumnMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qvtest::EnsureApplication(); }
};

// Shown, every item stands as a button in its column (ten rows to a
// column here), an item added after the first showing too; a click on one
// triggers its item and closes the menu.
TEST_F(ColumnMenuTest, ShowsEveryItemInItsColumnAndAClickTriggersIt) {
  skin::TColumnMenu menu(10);
  for (int i = 1; i <= 24; ++i) menu.AddItem(QString::number(i));
  for (const int items : {24, 25}) {
    SCOPED_TRACE(items);
    if (items == 25) menu.AddItem(QStringLiteral("25"));
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QList<QToolButton*> buttons = menu.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), items);
    for (int i = 0; i < items; ++i) {
      QToolButton* button = buttons.at(i);
      EXPECT_EQ(button->defaultAction(), menu.Items().at(i));
      EXPECT_TRUE(button->isVisible());
      const QRect place = button->geometry();
      if (i % 10 > 0) {
        const QRect above = buttons.at(i - 1)->geometry();
        EXPECT_EQ(place.left(), above.left()) << i;
        EXPECT_GT(place.top(), above.top()) << i;
      }
      if (i >= 10) {
        EXPECT_GT(place.left(), buttons.at(i - 10)->geometry().left()) << i;
      }
    }
    QSignalSpy triggered(menu.Items().at(12), &QAction::triggered);
    QTest::mouseClick(buttons.at(12), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(menu.isVisible());
  }
}

}  // namespace
