// The title and zoom items, the zoom and fit commands, the darkening and
// tool panel switches and the help window.
#include "app_test_support.h"

#include "app/fHelp.h"
#include "app/hotkeypicture.h"
#include "skin/titlebar.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

namespace {

using apptest::MainFormTest;

class ViewTest : public MainFormTest {
 protected:
  iv::TImageView& View() { return form->View(); }
  // The text of the title bar's zoom item.
  QString ZoomCaption() { return form->TitleBar1->Items(app::TMainForm::kZoomItem).Caption(); }
  // "31.4%" with the user's decimal separator.
  static QString Localized(const char* caption) {
    // Every '.' becomes the system's decimal point: "31.4%" turns into "31,4%" where the separator
    // is a comma.
    return QString::fromLatin1(caption).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
  }
};

TEST_F(ViewTest, TitleNamesTheChartFileAndTheVersion) {
  form->FFilename = ProgramFile(QStringLiteral("default.chart"));
  form->UpdateTitleCaption();
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kTitleItem).Caption(),
            QStringLiteral("default.chart : Квенливар, 1.3"));
  form->FFilename.clear();
  form->UpdateTitleCaption();
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kTitleItem).Caption(),
            QStringLiteral(" : Квенливар, 1.3"));
}

struct ZoomStepCase {
  double start;
  bool zoomIn;
  double expected;
  const char* caption;
};

TEST_F(ViewTest, ZoomCommandsStepAlongTheGrid) {
  // Per these cases: zooming out stops at 1.0, the steps are 25 up to 300 and 100 above that, and
  // an off-grid 63.7 goes in to 75 and out to 50.
  const ZoomStepCase cases[] = {
      {5.0, false, 1.0, "1.0%"},       {1.0, false, 1.0, "1.0%"},
      {25.0, true, 50.0, "50.0%"},     {275.0, true, 300.0, "300.0%"},
      {300.0, true, 400.0, "400.0%"},  {1000.0, true, 1100.0, "1100.0%"},
      {400.0, false, 300.0, "300.0%"}, {300.0, false, 275.0, "275.0%"},
      {24.0, true, 30.0, "30.0%"},     {63.7, true, 75.0, "75.0%"},
      {63.7, false, 50.0, "50.0%"},
  };
  SetPicture(10, 10);  // fits whole at 3140 %: no stop on these steps
  for (const ZoomStepCase& c : cases) {
    View().SetZoom(c.start);
    if (c.zoomIn) form->ZoomInButton->click();
    else form->ZoomOutButton->click();
    EXPECT_DOUBLE_EQ(View().ZoomX(), c.expected) << c.start << (c.zoomIn ? " in" : " out");
    EXPECT_EQ(ZoomCaption(), Localized(c.caption));
  }
}

TEST_F(ViewTest, ZoomStepsStopOnceWhereTheWholePictureFits) {
  // Zooming in from 25 stops once at the fitting 31.4 before reaching 50, and zooming out from 50
  // comes back to it.
  SetPicture(1000, 1000, 734, 314);
  View().SetZoom(25.0);
  form->ImageViewZoomIn1Execute();
  EXPECT_DOUBLE_EQ(View().ZoomX(), 31.4);
  EXPECT_EQ(ZoomCaption(), Localized("31.4%"));
  form->ImageViewZoomIn1Execute();
  EXPECT_DOUBLE_EQ(View().ZoomX(), 50.0);
  form->ImageViewZoomOut1Execute();
  EXPECT_DOUBLE_EQ(View().ZoomX(), 31.4);
}

// The fit and actual-size commands must refresh the caption, with one decimal in the system
// locale. ImageView1ZoomIn captions the zoom it is handed.
TEST_F(ViewTest, ActualSizeAndFitCommandsShowTheirZoom) {
  SetPicture(100, 80, 734, 314);
  form->Zoom100Action->trigger();
  EXPECT_EQ(ZoomCaption(), Localized("100.0%"));
  form->AutoFitAction->trigger();
  EXPECT_GT(View().ZoomX(), 100.0);
  EXPECT_EQ(ZoomCaption(),
            QLocale::system().toString(View().ZoomX(), 'f', 1) + QLatin1Char('%'));
  double announced = 42.0;
  form->ImageView1ZoomIn(announced);
  EXPECT_EQ(ZoomCaption(), Localized("42.0%"));
}

// 12345.5 is shown as "12345.5%", with only the decimal point localized and no group separator.
TEST_F(ViewTest, ZoomCaptionHasNoThousandsSeparator) {
  double zoom = 12345.5;
  form->UpdateZoomCaption(zoom);
  EXPECT_EQ(ZoomCaption(), Localized("12345.5%"));
}

TEST_F(ViewTest, DarkeningCheckMarkFollowsTheViewsOption) {
  ASSERT_TRUE(View().SelectionOptions() & iv::ivsoMarkOuter);
  // The rest of the options, which each trigger must leave unchanged while it flips ivsoMarkOuter.
  const iv::TIVSelectionOptions others = View().SelectionOptions() & ~iv::ivsoMarkOuter;
  form->ShadowAction->trigger();
  EXPECT_FALSE(form->ShadowAction->isChecked());
  EXPECT_EQ(View().SelectionOptions(), others);
  form->ShadowAction->trigger();
  EXPECT_TRUE(form->ShadowAction->isChecked());
  EXPECT_TRUE(View().SelectionOptions() & iv::ivsoMarkOuter);
  // A check mark out of step is set from the option, not toggled.
  form->ShadowAction->setChecked(false);
  // The option is still on here; running the command turns it off and sets the mark to match,
  // whereas toggling the mark would have checked it.
  form->ShadowActionExecute();
  EXPECT_FALSE(form->ShadowAction->isChecked());
  EXPECT_FALSE(View().SelectionOptions() & iv::ivsoMarkOuter);
}

// The arrow shows "˅" while the panel is hidden and "˄" while it is shown.
TEST_F(ViewTest, ArrowItemSwitchesTheToolPanel) {
  ASSERT_TRUE(form->PanelShown());
  skin::TTitleBarItem& arrow = form->TitleBar1->Items(app::TMainForm::kPanelArrowItem);
  form->TitleBar1->ClickItem(app::TMainForm::kPanelArrowItem);
  EXPECT_FALSE(form->PanelShown());
  EXPECT_EQ(arrow.Caption(), QStringLiteral("˅"));
  form->TitleBar1->ClickItem(app::TMainForm::kPanelArrowItem);
  EXPECT_TRUE(form->PanelShown());
  EXPECT_EQ(arrow.Caption(), QStringLiteral("˄"));
}

TEST_F(ViewTest, HelpItemShowsTheHelpWindow) {
  form->TitleBar1->ClickItem(app::TMainForm::kHelpItem);
  EXPECT_EQ(dialogs->helpShown, 1);
}

// The rendered picture is 767 by 701 with no alpha. The window is fixed at 494 by 448, and Image1
// is 494 by 451. The pixmap is shown 451 high, so its width is 767 * 451 / 701 ≈ 493.5.
TEST_F(ViewTest, HelpWindowShowsTheHotKeyPictureScaledIntoItsTop) {
  const QImage picture = app::RenderHotKeyPicture(1, 1);
  EXPECT_EQ(picture.size(), QSize(767, 701));
  EXPECT_FALSE(picture.hasAlphaChannel());

  app::THelpForm help;
  EXPECT_EQ(help.windowTitle(), QStringLiteral("Подсказка"));
  EXPECT_EQ(help.minimumSize(), QSize(494, 448));
  EXPECT_EQ(help.maximumSize(), QSize(494, 448));
  EXPECT_TRUE(help.isModal());
  EXPECT_EQ(help.Image1->geometry(), QRect(0, 0, 494, 451));
  const QSizeF shown = help.Image1->pixmap().deviceIndependentSize();
  EXPECT_EQ(shown.height(), 451);
  EXPECT_NEAR(shown.width(), 493, 1);
}

// The picture's drawing keeps about the same room from every edge of the
// window, the bottom one included.
TEST_F(ViewTest, HelpPictureHasEvenMarginsInTheWindow) {
  app::THelpForm help;
  apptest::ExpectEvenHelpPictureMargins(help, help.Image1->pixmap());
}

// The box around the dark pixels of `image` inside `area`.
QRect InkIn(const QImage& image, const QRect& area) {
  // A union of 1-by-1 rectangles for pixels whose gray value is below 128; it stays an empty QRect
  // when nothing is dark.
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 0x80) ink |= QRect(x, y, 1, 1);
  return ink;
}

// As the help window shows it, the arrow keys' arrows are as tall as the
// letters in the other key tags, and as wide as a letter is at least.
TEST_F(ViewTest, HelpPictureDrawsItsKeyArrowsAsLargeAsLetters) {
  app::THelpForm help;
  const QImage shown = help.Image1->pixmap().toImage();
  // The tags at design size: 34 pixels in, the rows 41 pixels apart from 96;
  // the "F2" row first, then "↑", "Ctrl+↑", "↓".
  const double scale = shown.height() / 701.0;
  auto tag = [&](int row) {
    return QRect(QPointF(34 * scale, (96 + 41 * row) * scale).toPoint(),
                 QSizeF(170 * scale, 41 * scale).toSize());
  };
  const QRect letters = InkIn(shown, tag(0));
  // At least 7 pixels of letter height make the comparison below meaningful.
  ASSERT_GE(letters.height(), 7);
  // Rows 1 and 3 hold "↑" and "↓"; row 2, "Ctrl+↑", is skipped.
  for (const int row : {1, 3}) {
    SCOPED_TRACE(row);
    const QRect arrow = InkIn(shown, tag(row));
    EXPECT_GE(arrow.height(), letters.height() - 1);
    EXPECT_GE(arrow.width(), 4);
  }
}

// ShowHelpForm blocks in the help window's modal loop. The queued lambda runs inside that loop,
// checks that the help window is the active modal one and lies centered within 40 pixels
// (Manhattan) of the main window, then closes it. Afterwards the main window must have no help
// window left among its children.
TEST_F(ViewTest, HelpWindowIsModalOverTheMainWindowAndFreedAfterUse) {
  form->show();
  bool sawHelp = false;
  QTimer::singleShot(0, form.get(), [&] {
    auto* help = qobject_cast<app::THelpForm*>(QApplication::activeModalWidget());
    ASSERT_NE(help, nullptr);
    sawHelp = true;
    const QPoint offset = help->geometry().center() - form->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 40);
    help->close();
  });
  app::ShowHelpForm(form.get());
  EXPECT_TRUE(sawHelp);
  EXPECT_TRUE(form->findChildren<app::THelpForm*>().isEmpty());
}

}  // namespace
