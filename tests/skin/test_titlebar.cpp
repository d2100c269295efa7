#include "skin/titlebar.h"
#include "tests/common/qtapplication.h"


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

}  // namespace
