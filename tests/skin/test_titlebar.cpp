#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "skin/titlebar.h"
#include "skin/windowbutton.h"
#include "tests/common/qtapplication.h"

namespace {

class TitleBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qvtest::EnsureApplication(); }

  // A bar that fills `window` from edge to edge, as in the main window.
  static skin::TTitleBar* BarFillingWindow(QWidget& window) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new skin::TTitleBar;
    layout->addWidget(bar);
    return bar;
  }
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

// Collects the regions a widget is asked to paint.
class PaintedRegions : public QObject {
 public:
  explicit PaintedRegions(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A changed caption paints its own item again, and the items it moves;
// the rest of the bar (a 4K window's whole width) is left as it is. The bar
// then shows what a bar drawn afresh shows.
TEST_F(TitleBarTest, ACaptionChangePaintsOnlyWhatItChanged) {
  QWidget window;
  window.resize(800, 30);
  skin::TTitleBar* bar = BarFillingWindow(window);
  bar->AddItem("title", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo, "chart", 113, 21);
  skin::TTitleBarItem& row =
      bar->AddItem("row", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsMenu, "Row: 3", 61, 22);
  bar->AddItem("zoom", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsMenu, "100%", 48, 22);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  PaintedRegions regions(bar);
  struct Step {
    const char* caption;
    bool visible;
  };
  for (const Step step : {Step{"Row: 4", true}, Step{"Row: 1234567890123", true},
                          Step{"Row: 5", false}}) {
    SCOPED_TRACE(step.caption);
    const std::vector<QRect> before = {bar->ItemRect(0), bar->ItemRect(1), bar->ItemRect(2)};
    regions.painted = QRegion();
    row.SetCaption(QString::fromLatin1(step.caption));
    row.SetVisible(step.visible);
    QApplication::processEvents();
    QRegion expected = QRegion(before[1]) + bar->ItemRect(1);
    for (const int moved : {0, 2}) {
      if (bar->ItemRect(moved) != before[static_cast<size_t>(moved)])
        expected += QRegion(before[static_cast<size_t>(moved)]) + bar->ItemRect(moved);
    }
    EXPECT_FALSE(regions.painted.isEmpty());
    EXPECT_EQ(regions.painted - expected, QRegion());
    // The window's backing store holds the bar as painted.
    const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(store, nullptr);
    const QImage shown = store->copy(QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size()));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
  }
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

// The ink of dark pixels inside `rect` of `image`.
QRect DarkInk(const QImage& image, const QRect& rect) {
  QRect ink;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y).lightness() < 0x80) ink |= QRect(x, y, 1, 1);
  return ink;
}

// A caption longer than the bar stops where the right items begin and is
// cut there as it is drawn; it neither runs under them nor widens the window.
TEST_F(TitleBarTest, LongTitleIsCutWhereTheRightItemsBegin) {
  QWidget window;
  skin::TTitleBar* bar = BarFillingWindow(window);
  const QString caption = QString(20, QChar(0x0416)) + QStringLiteral(" of a very long chart name");
  skin::TTitleBarItem& title =
      bar->AddItem("title", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo, caption, 113, 21);
  bar->AddItem("gap", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsSpacing, QString(), 40, 18);
  bar->AddItem("help", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton, "?", 20, 21);
  window.resize(360, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_LT(bar->ItemRect(0).right(), bar->ItemRect(1).left());
  EXPECT_EQ(title.Caption(), caption);
  EXPECT_LT(window.minimumSizeHint().width(), 200);
  const QImage image = bar->grab().toImage();
  EXPECT_TRUE(DarkInk(image, bar->ItemRect(1)).isEmpty());
  // The cut caption ends in an ellipsis: some ink stays near the title's end.
  EXPECT_GT(DarkInk(image, bar->ItemRect(0)).right(), bar->ItemRect(0).right() - 20);
}

// A caption with room to spare is drawn whole, whatever fractions of a
// pixel its glyphs take: the item is as wide as the text really is.
TEST_F(TitleBarTest, TitleWithRoomIsDrawnWhole) {
  QWidget window;
  skin::TTitleBar* bar = BarFillingWindow(window);
  const QString captions[] = {QStringLiteral("chart.chart : Квенливар, 1.3"),
                              QStringLiteral("default.chart : Квенливар, 1.3"),
                              QStringLiteral("Схема для свитера №2.chart : Квенливар, 1.3")};
  bar->AddItem("title", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo, QString(), 113, 21);
  window.resize(900, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const QString& caption : captions) {
    bar->Items(0).SetCaption(caption);
    const int room = bar->ItemRect(0).width() - 10;  // the text's margins
    EXPECT_EQ(bar->fontMetrics().elidedText(caption, Qt::ElideRight, room), caption)
        << qPrintable(caption);
  }
}

// Counts the moves the bar hands to the window system.
class MoveCountingBar : public skin::TTitleBar {
 public:
  using skin::TTitleBar::TTitleBar;
  int moves = 0;

 protected:
  void StartWindowMove() override { ++moves; }
};

// A press on the bar's ground starts no move until the mouse is dragged, so
// that a double click reaches the bar: it maximizes and restores the window,
// while a double click on a button is a click on that button.
TEST_F(TitleBarTest, DoubleClickOnTheGroundMaximizesAndRestores) {
  QWidget window;
  window.resize(500, 200);
  auto* bar = new MoveCountingBar(&window);
  bar->resize(500, 30);
  bar->AddItem("title", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo, "chart", 113, 21);
  int clicks = 0;
  bar->AddItem("help", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton, "?", 20, 21)
      .OnClick = [&clicks] { ++clicks; };
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPoint ground(250, 15);

  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, ground);
  EXPECT_EQ(bar->moves, 0);
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, ground);
  EXPECT_TRUE(window.isMaximized());
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, ground);
  EXPECT_FALSE(window.isMaximized());
  EXPECT_EQ(bar->moves, 0);

  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, bar->ItemRect(1).center());
  EXPECT_FALSE(window.isMaximized());
  EXPECT_GE(clicks, 1);

  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, ground);
  QMouseEvent drag(QEvent::MouseMove, QPointF(ground + QPoint(30, 0)),
                   bar->mapToGlobal(QPointF(ground + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(bar, &drag);
  EXPECT_EQ(bar->moves, 1);
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, ground + QPoint(30, 0));
}

// A caption in a font of its own is measured in it and drawn with its ink
// in the middle of the item, even a glyph that sits high in its line.
TEST_F(TitleBarTest, ItemInItsOwnFontIsDrawnInkCentred) {
  QWidget window;
  window.resize(400, 30);
  skin::TTitleBar bar(&window);
  bar.resize(400, 30);
  QFont large = bar.font();
  large.setPixelSize(24);
  skin::TTitleBarItem& arrow = bar.AddItem("arrow", TTitleBarAlign::tbaRight,
                                           TTitleBarItemStyle::bsButton, QString(), 20, 21);
  arrow.Font = large;
  arrow.SetCaption(QString(QChar(0x02C4)));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect r = bar.ItemRect(0);
  const QRect ink = DarkInk(bar.grab().toImage(), r);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.height(), 5);
  EXPECT_GE(ink.width(), 5);
  EXPECT_LE(std::abs(ink.center().y() - r.center().y()), 1);
  EXPECT_LE(std::abs(ink.center().x() - r.center().x()), 1);
}

}  // namespace

namespace {

// The box around a button's dark pixels.
QRect InkOf(QWidget& button) {
  const QImage image = button.grab().toImage();
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 0x80) ink |= QRect(x, y, 1, 1);
  return ink;
}

// The minimize, maximize and close glyphs are one size, and a maximized
// window's maximize button shows a restore glyph of that size instead.
TEST_F(TitleBarTest, WindowButtonGlyphsAreOneSizeWithARestoreGlyphWhenMaximized) {
  QWidget window;
  window.resize(500, 200);
  skin::TTitleBar* bar = BarFillingWindow(window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* minimize = bar->findChild<QWidget*>(QStringLiteral("TitleBarMinimize"));
  auto* maximize = bar->findChild<QWidget*>(QStringLiteral("TitleBarMaximize"));
  auto* close = bar->findChild<QWidget*>(QStringLiteral("TitleBarClose"));
  ASSERT_TRUE(minimize && maximize && close);

  const QRect square = InkOf(*maximize);
  EXPECT_GE(square.width(), 8);
  EXPECT_EQ(square.height(), square.width());
  EXPECT_EQ(InkOf(*close).size(), square.size());
  EXPECT_EQ(InkOf(*minimize).width(), square.width());
  EXPECT_LE(InkOf(*minimize).height(), 2);
  const QImage normal = maximize->grab().toImage();

  window.showMaximized();
  QTRY_VERIFY(window.isMaximized());
  EXPECT_EQ(InkOf(*maximize).size(), square.size());
  EXPECT_NE(maximize->grab().toImage(), normal);
  window.showNormal();
  QTRY_VERIFY(!window.isMaximized());
  EXPECT_EQ(maximize->grab().toImage(), normal);
}

}  // namespace

namespace {

// Drawn at one, two and three device pixels to a logical one, every glyph
// fills its box exactly, the minimize glyph its width, with whole pixels.
TEST(WindowGlyph, FillsItsBoxAtEveryDevicePixelRatio) {
  using skin::TWindowGlyph;
  const QRectF box(3, 4, 10, 10);
  for (const int ratio : {1, 2, 3}) {
    for (const TWindowGlyph glyph : {TWindowGlyph::wgMinimize, TWindowGlyph::wgMaximize,
                                     TWindowGlyph::wgRestore, TWindowGlyph::wgClose}) {
      SCOPED_TRACE(ratio);
      SCOPED_TRACE(int(glyph));
      QImage image(QSize(16, 18) * ratio, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.scale(ratio, ratio);
      painter.fillPath(skin::WindowGlyphPath(glyph, box), Qt::black);
      painter.end();
      QRect ink;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const int grey = qGray(image.pixel(x, y));
          EXPECT_TRUE(grey == 0 || grey == 255) << x << "," << y;
          if (grey == 0) ink |= QRect(x, y, 1, 1);
        }
      EXPECT_EQ(ink.left(), 3 * ratio);
      EXPECT_EQ(ink.width(), 10 * ratio);
      if (glyph == TWindowGlyph::wgMinimize) {
        EXPECT_EQ(ink.height(), ratio);
      } else {
        EXPECT_EQ(ink, QRect(QPoint(3, 4) * ratio, QSize(10, 10) * ratio));
      }
    }
  }
}

}  // namespace
