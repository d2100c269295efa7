#include "skin/titlebar.h"
#include "tests/common/qtapplication.h"

#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TitleBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qvtest::EnsureApplication(); }
};

using skin::TTitleBarAlign;
using skin::TTitleBarItemStyle;

TEST_F(TitleBarTest, RightItemsKeepTheirOrderBeforeTheWindowButtons) {
  QWidget window;
  skin::TTitleBar bar(&window);
  bar.resize(600, 30);
  bar.AddItem("title", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo, "chart", 113, 21);
  bar.AddItem("a", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton, "A", 20, 21);
  bar.AddItem("b", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton, "B", 20, 21);
  EXPECT_LT(bar.ItemRect(0).right(), bar.ItemRect(1).left());
  EXPECT_LT(bar.ItemRect(1).right(), bar.ItemRect(2).left());
  EXPECT_LT(bar.ItemRect(2).right(), 600 - 3 * 36);
}

TEST_F(TitleBarTest, HiddenItemTakesNoRoomAndIgnoresClicks) {
  skin::TTitleBar bar;
  bar.resize(600, 30);
  int clicks = 0;
  skin::TTitleBarItem& item =
      bar.AddItem("b", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton, "B", 20, 21);
  item.OnClick = [&clicks] { ++clicks; };
  bar.ClickItem(0);
  EXPECT_EQ(clicks, 1);
  item.SetVisible(false);
  EXPECT_TRUE(bar.ItemRect(0).isEmpty());
  bar.ClickItem(0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TitleBarTest, ItemGrowsToFitALongerCaption) {
  skin::TTitleBar bar;
  bar.resize(800, 30);
  skin::TTitleBarItem& item =
      bar.AddItem("t", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo, "x", 113, 21);
  EXPECT_EQ(bar.ItemRect(0).width(), 113);
  item.SetCaption(QString(60, QLatin1Char('W')));
  EXPECT_GT(bar.ItemRect(0).width(), 113);
  EXPECT_EQ(item.Caption(), QString(60, QLatin1Char('W')));
}

// The bar as the main window has it: a caption, two drop-downs, a button.
// Hovering or opening any item draws its light hover box, never a dark one,
// whatever was drawn before it.
TEST_F(TitleBarTest, HoveredOrOpenItemIsDrawnLight) {
  struct Case {
    const char* name;
    int item;
    bool open;
  };
  const Case cases[] = {
      {"first drop-down hovered", 1, false},
      {"drop-down after another hovered", 2, false},
      {"button after the drop-downs hovered", 3, false},
      {"drop-down after another open", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(600, 30);
    skin::TTitleBar bar(&window);
    bar.resize(600, 30);
    QMenu rows, zoom;
    rows.addAction("1");
    zoom.addAction("100%");
    bar.AddItem("title", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo, "chart", 113, 21);
    bar.AddItem("row", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsMenu, "Row: 4", 60, 21)
        .DropdownMenu = &rows;
    bar.AddItem("zoom", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsMenu, "51.0%", 60, 21)
        .DropdownMenu = &zoom;
    bar.AddItem("help", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton, "?", 20, 21);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect r = bar.ItemRect(c.item);
    QCursor::setPos(bar.mapToGlobal(r.center()));
    bar.setAttribute(Qt::WA_UnderMouse, true);
    if (c.open) bar.ClickItem(c.item);

    const QImage image = bar.grab().toImage();
    // The corners inside the item's frame hold no text and no arrow. An
    // open menu takes the hover away; its item then shows the bar's ground.
    for (const QPoint p : {r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2),
                           QPoint(r.left() + 2, r.bottom() - 2)}) {
      if (c.open) {
        EXPECT_GE(image.pixelColor(p).lightness(), 0xD0) << p.x() << "," << p.y();
      } else {
        EXPECT_EQ(image.pixelColor(p), QColor(0xE0, 0xE8, 0xF4)) << p.x() << "," << p.y();
      }
    }
    zoom.hide();
  }
}

}  // namespace
