// The main window's components: actions, menus, title-bar items, tool panel;
// what its start leaves for after the first frame; Qt's own texts.
#include "app_test_support.h"

#include "app/qttranslations.h"
#include "app/startupread.h"
#include "tests/common/filebytes.h"
#include "tests/common/qtapplication.h"

#include "imageview/widget/imageviewwidget.h"
#include "skin/titlebar.h"
#include "skin/weblabel.h"
#include "support/vok_ini.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

namespace {

using apptest::MainFormTest;

// One action found by object name, with its expected text and whether it starts checked; three of
// the actions have their object name as their text.
struct ActionCase {
  const char* name;
  const char* caption;
  bool checkedAtStart;
};

TEST_F(MainFormTest, ActionsCarryTheirCaptionsAndCheckMarks) {
  const ActionCase cases[] = {
      {"OpenAction", "Открыть", false},
      {"InfoAction", "InfoAction", false},
      {"Zoom100Action", "Реальный размер 100%", false},
      {"AutoFitAction", "По размеру окна", false},
      {"CloseAction", "Закрыть", false},
      {"FitToWidthAction", "По ширине", false},
      {"FitToHeightAction", "По высоте", false},
      {"MaxSelectWidthAction", "MaxSelectWidthAction", false},
      {"ShadowAction", "Затемнение", true},
      {"ImageViewZoomIn1", "Приблизить", false},
      {"ImageViewZoomOut1", "Отдалить", false},
      {"ResetSelAction", "ResetSelAction", false},
      {"Action_Up", "Вверх", false},
      {"Action_Down", "Вниз", false},
      {"ActionPaste", "Вставить из буфера обмена", false},
      {"ActionSound", "Звук", true},
      {"ActionMarkAsFirstRow", "Запомнить как первый ряд", false},
      {"ActionSaveAs", "Сохранить как...", false},
  };
  for (const ActionCase& c : cases) {
    // findChild searches the whole object tree below the form by objectName, so an action owned by
    // a menu is still found.
    auto* action = form->findChild<QAction*>(QString::fromLatin1(c.name));
    ASSERT_NE(action, nullptr) << c.name;
    EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.name;
    EXPECT_EQ(action->isChecked(), c.checkedAtStart) << c.name;
  }
}

TEST_F(MainFormTest, ContextMenuHoldsItsEighteenItemsInOrder) {
  // Empty strings stand for separators: five of the eighteen entries, which leaves thirteen
  // commands.
  const char* expected[] = {"Открыть", "Сохранить как...", "", "По размеру окна", "По высоте",
                            "По ширине", "", "Увеличить масштаб", "Уменьшить масштаб",
                            "Реальный размер 100%", "", "Звук", "Затемнение", "", "Вниз", "Вверх",
                            "", "Запомнить как первый ряд"};
  const QList<QAction*> items = form->PopupMenu1->actions();
  ASSERT_EQ(items.size(), 18);
  for (int i = 0; i < 18; ++i) {
    // A leading '\0' marks an expected separator, and each item must agree with it both ways.
    EXPECT_EQ(items[i]->isSeparator(), *expected[i] == '\0') << i;
    EXPECT_EQ(items[i]->text(), QString::fromUtf8(expected[i])) << i;
  }
}

TEST_F(MainFormTest, ZoomItemAndViewShowTheSameMenu) {
  // The title bar's zoom item and a right-click on the view open one menu object, not two copies.
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kZoomItem).DropdownMenu, form->PopupMenu1);
  form->show();
  // The zero-time timer queues a close for the next pass of the event loop, so the menu cannot
  // stay open after the test; the visibility check below runs before that pass.
  QTimer::singleShot(0, form->PopupMenu1, &QMenu::close);
  emit form->ImageView1->customContextMenuRequested(QPoint(10, 10));
  EXPECT_TRUE(form->PopupMenu1->isVisible());
  form->PopupMenu1->close();
}

TEST_F(MainFormTest, ZoomItemsAreGreyedWithoutPictureWhileButtonsStayEnabled) {
  // Greying is decided when the menu is about to show, so the test emits the signal instead of
  // opening the menu; items 7 and 8 are zoom in and zoom out, and item 9 is real size.
  emit form->PopupMenu1->aboutToShow();
  const QList<QAction*> items = form->PopupMenu1->actions();
  EXPECT_FALSE(items[7]->isEnabled());
  EXPECT_FALSE(items[8]->isEnabled());
  EXPECT_TRUE(items[9]->isEnabled());
  // The tool panel's zoom buttons stay enabled with no picture, unlike the two menu items.
  EXPECT_TRUE(form->ZoomInButton->isEnabled());
  EXPECT_TRUE(form->ZoomOutButton->isEnabled());

  // A 40 x 30 bitmap plus Update makes the view non-empty; emitting aboutToShow again reruns the
  // check, which now enables both items.
  ASSERT_TRUE(form->View().IVBitmap()->Allocate(40, 30, iv::TIVPixelFormat::iv24RGB));
  form->View().Update();
  emit form->PopupMenu1->aboutToShow();
  EXPECT_TRUE(items[7]->isEnabled());
  EXPECT_TRUE(items[8]->isEnabled());
}

TEST_F(MainFormTest, RowMenuHasFortyItemsInFourColumnsOfTen) {
  // Each item carries its row number both as its text and as its data, 1 through 40.
  const QList<QAction*> items = form->RowsPopupMenuItems();
  ASSERT_EQ(items.size(), 40);
  for (int n = 1; n <= 40; ++n) {
    EXPECT_EQ(items[n - 1]->text(), QString::number(n));
    EXPECT_EQ(items[n - 1]->data().toInt(), n);
  }
  // Item 25 stands in the third column of the menu as it shows.
  form->RowsPopupMenu->popup(QPoint(0, 0));
  // Waits until the menu is exposed, so its buttons exist and the grid has placed them.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->RowsPopupMenu));
  QToolButton* button25 = nullptr;
  // Each menu entry is shown by a tool button whose default action is that item; item 25 is
  // items[24].
  for (auto* button : form->RowsPopupMenu->findChildren<QToolButton*>())
    if (button->defaultAction() == items[24]) button25 = button;
  ASSERT_NE(button25, nullptr);
  auto* grid = qobject_cast<QGridLayout*>(button25->parentWidget()->layout());
  ASSERT_NE(grid, nullptr);
  int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
  // With columns of ten, item n sits at column (n - 1) / 10 and row (n - 1) % 10, so item 25 gives
  // column 2, row 4.
  grid->getItemPosition(grid->indexOf(button25), &row, &column, &rowSpan, &columnSpan);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 4);
  form->RowsPopupMenu->close();
  // The title bar's row item drops down this same menu.
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kRowItem).DropdownMenu, form->RowsPopupMenu);
}

struct ItemCase {
  const char* name;
  skin::TTitleBarAlign alignment;
  skin::TTitleBarItemStyle style;
};

TEST_F(MainFormTest, TitleBarCarriesItsSevenItems) {
  using skin::TTitleBarAlign;
  using skin::TTitleBarItemStyle;
  // Expected name, alignment and style for items 0 to 6 in order: only the title sits on the left,
  // and the right side holds two menus, two spacers and two buttons.
  const ItemCase cases[] = {
      {"TitleBarItem", TTitleBarAlign::tbaLeft, TTitleBarItemStyle::bsInfo},
      {"RowBarItem", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsMenu},
      {"Space2Item", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsSpacing},
      {"ZoomBarItem", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsMenu},
      {"Space1BarItem", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsSpacing},
      {"VisTopPanelBarItem", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton},
      {"HelpBarItem", TTitleBarAlign::tbaRight, TTitleBarItemStyle::bsButton},
  };
  ASSERT_EQ(form->TitleBar1->ItemCount(), 7);
  for (int i = 0; i < 7; ++i) {
    const skin::TTitleBarItem& item = form->TitleBar1->Items(i);
    EXPECT_EQ(item.Name, QString::fromLatin1(cases[i].name));
    EXPECT_EQ(item.Alignment, cases[i].alignment) << i;
    EXPECT_EQ(item.Style, cases[i].style) << i;
  }
  // The spaces around the question mark pad the help item's caption.
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kHelpItem).Caption(), QStringLiteral(" ? "));
}

// The panel arrow reads at a glance: each arrowhead is drawn at least five
// pixels wide and tall, in the middle of its item.
TEST_F(MainFormTest, PanelArrowIsDrawnLargeInTheMiddleOfItsItem) {
  // Shown so the title bar can be grabbed as it paints.
  form->show();
  skin::TTitleBarItem& arrow = form->TitleBar1->Items(app::TMainForm::kPanelArrowItem);
  // Both arrow glyphs the item can show are checked in turn by setting its caption.
  for (const QChar glyph : {QChar(0x02C4), QChar(0x02C5)}) {
    arrow.SetCaption(QString(glyph));
    const QRect r = form->TitleBar1->ItemRect(app::TMainForm::kPanelArrowItem);
    const QImage image = form->TitleBar1->grab().toImage();
    QRect ink;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixelColor(x, y).lightness() < 0x80) ink |= QRect(x, y, 1, 1);
    SCOPED_TRACE(int(glyph.unicode()));
    EXPECT_GE(ink.width(), 5);
    EXPECT_GE(ink.height(), 5);
    // The ink must be centred vertically to within two pixels of the item's own centre.
    EXPECT_LE(std::abs(ink.center().y() - r.center().y()), 2);
  }
  // The caption keeps the last glyph set in the loop.
  EXPECT_EQ(arrow.Caption(), QString(QChar(0x02C5)));
}

struct ButtonCase {
  // A pointer to member lets each row of the table name which button of the form it checks; it is
  // applied to the form with .* below.
  QToolButton* app::TMainForm::*button;
  QRect bounds;
  const char* hint;
};

TEST_F(MainFormTest, ToolPanelButtonsSitAtTheirPlacesWithHintsAndTabOrder) {
  using app::TMainForm;
  const ButtonCase cases[] = {
      {&TMainForm::OpenButton, QRect(9, 5, 48, 40), "Открыть изображение или схему"},
      {&TMainForm::PasteButton, QRect(58, 5, 46, 40), "Вставить изображение из буфера обмена"},
      {&TMainForm::ButtonUp, QRect(121, 5, 46, 40), "Вверх"},
      {&TMainForm::ButtonDown, QRect(168, 5, 46, 40), "Вниз"},
      {&TMainForm::ZoomInButton, QRect(215, 5, 46, 40), "Увеличить масштаб изображения"},
      {&TMainForm::ZoomOutButton, QRect(262, 5, 46, 40), "Уменьшить масштаб изображения"},
  };
  for (const ButtonCase& c : cases) {
    QToolButton* button = (*form).*(c.button);
    EXPECT_EQ(button->geometry(), c.bounds) << c.hint;
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint));
  }
  EXPECT_EQ(form->TopPanel->height(), 48);
  // Tab order differs from placement: Paste sits second on the panel but comes last, after the
  // zoom buttons.
  EXPECT_EQ(form->OpenButton->nextInFocusChain(), form->ButtonUp);
  EXPECT_EQ(form->ButtonUp->nextInFocusChain(), form->ButtonDown);
  EXPECT_EQ(form->ButtonDown->nextInFocusChain(), form->ZoomInButton);
  EXPECT_EQ(form->ZoomInButton->nextInFocusChain(), form->ZoomOutButton);
  EXPECT_EQ(form->ZoomOutButton->nextInFocusChain(), form->PasteButton);
}

TEST_F(MainFormTest, LinkStaysAtTheRightEdgeOfThePanel) {
  form->show();
  // right() is inclusive, so width minus right minus 1 counts the free pixels after the link.
  const int rightGap = form->TopPanel->width() - form->web1->geometry().right() - 1;
  form->resize(1000, 500);
  // Lets the resize and its relayout run before the gap is measured again.
  QCoreApplication::processEvents();
  EXPECT_EQ(form->TopPanel->width() - form->web1->geometry().right() - 1, rightGap);
  EXPECT_EQ(form->web1->text(), QStringLiteral("Перейти на сайт программы..."));
}

// Window width, whether the row item is shown, and whether the title and the link are expected to
// show at that width.
struct NarrowCase {
  int width;
  bool row;
  bool title;
  bool link;
};

// Shown items of the title bar and of the panel never overlap one another
// or run past their bar, however narrow the window; the title stays longer
// than the help and zoom items, the link gives way before any button.
TEST_F(MainFormTest, NarrowWindowDrawsNoItemOverAnother) {
  // At 434 the title shows with or without the row item; at 250 it shows only when the row item is
  // hidden; at 200 and below it never shows; the link shows only at 734.
  const NarrowCase cases[] = {
      {734, true, true, true},    {500, true, true, false},  {434, true, true, false},
      {434, false, true, false},  {300, true, true, false},  {250, false, true, false},
      {250, true, false, false},  {200, false, false, false}, {150, true, false, false},
  };
  form->show();
  for (const NarrowCase& c : cases) {
    SCOPED_TRACE(c.width);
    SCOPED_TRACE(c.row);
    // Set before the resize, so the layout for this width already knows whether the row item takes
    // room.
    form->TitleBar1->Items(app::TMainForm::kRowItem).SetVisible(c.row);
    form->resize(c.width, 410);
    QCoreApplication::processEvents();
    ASSERT_LE(form->TitleBar1->width(), c.width);
    QList<QRect> bar;
    // Spacers are left out because they are gaps, and items with an empty rect are the ones hidden
    // for lack of room; the title bar's tool buttons are added as well.
    for (int i = 0; i < form->TitleBar1->ItemCount(); ++i)
      if (form->TitleBar1->Items(i).Style != skin::TTitleBarItemStyle::bsSpacing &&
          !form->TitleBar1->ItemRect(i).isEmpty())
        bar << form->TitleBar1->ItemRect(i);
    for (QToolButton* button : form->TitleBar1->findChildren<QToolButton*>()) bar << button->geometry();
    QList<QRect> panel;
    // Only direct, visible children of the panel take part.
    for (QWidget* control : form->TopPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (control->isVisible()) panel << control->geometry();
    for (const QList<QRect>& rects : {bar, panel}) {
      for (qsizetype i = 0; i < rects.size(); ++i) {
        EXPECT_GE(rects[i].left(), 0);
        // Both lists are held to the title bar's width.
        EXPECT_LE(rects[i].right(), form->TitleBar1->width() - 1);
        for (qsizetype j = i + 1; j < rects.size(); ++j)
          EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " " << j;
      }
    }
    EXPECT_EQ(!form->TitleBar1->ItemRect(app::TMainForm::kTitleItem).isEmpty(), c.title);
    EXPECT_EQ(form->web1->isVisible(), c.link);
    // The open button stays visible at every width.
    EXPECT_TRUE(form->OpenButton->isVisible());
  }
}

TEST_F(MainFormTest, WindowCaptionIsTheProgramName) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Квенливар"));
  // A fresh window starts with no first row (-1) and no last picture, and its data path ends in a
  // slash.
  EXPECT_EQ(form->FFirstRowY, -1);
  EXPECT_TRUE(form->FLastPictureFilename.isEmpty());
  EXPECT_TRUE(form->FDataPath.endsWith(QLatin1Char('/')));
}

TEST_F(MainFormTest, FileTypeIsRegisteredAfterTheFirstFrameNotBefore) {
  // Registration shows up as a desktop entry under XDG_DATA_HOME, so its presence is what the test
  // polls for.
  const QString entry = qEnvironmentVariable("XDG_DATA_HOME") +
                        QStringLiteral("/applications/quenlivar.desktop");
  form->FormShow(QString());
  // Right after FormShow returns, the entry must not exist yet; it is written only once the event
  // loop has drawn the first frame.
  EXPECT_FALSE(QFile::exists(entry)) << "registered before the window was drawn";
  const QDeadlineTimer deadline(10000);
  // Polls for up to ten seconds, running events in slices of at most 10 ms.
  while (!QFile::exists(entry) && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_TRUE(QFile::exists(entry));
  // Closing the window at once after the start waits for the registration.
  CreateForm();
  form->FormShow(QString());
  QCoreApplication::processEvents();
  form.reset();
}

// Frames drawn before the start has opened its chart or picture (the empty
// window while a picture is still being decoded) do not start it.
TEST_F(MainFormTest, FileTypeWaitsForTheFrameWithTheStartUpChart) {
  const QString entry = qEnvironmentVariable("XDG_DATA_HOME") +
                        QStringLiteral("/applications/quenlivar.desktop");
  // Showing the window without FormShow draws frames but opens no chart or picture, so 200 ms of
  // such frames must not register the file type.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTest::qWait(200);
  EXPECT_FALSE(QFile::exists(entry)) << "registered before the start opened its chart";
  form->FormShow(QString());
  const QDeadlineTimer deadline(10000);
  while (!QFile::exists(entry) && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_TRUE(QFile::exists(entry));
}

TEST(QtTranslations, RussianLocaleGivesQtsOwnButtonsInRussian) {
  qvtest::EnsureApplication();
  // Skipped where Qt's Russian translation file is not installed, since there is nothing to load.
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                     QStringLiteral("/qtbase_ru.qm")))
    GTEST_SKIP() << "Qt's Russian translations are not installed";
  QCoreApplication& application = *QCoreApplication::instance();
  ASSERT_TRUE(app::InstallQtTranslations(application, QLocale(QLocale::Russian, QLocale::Russia)));
  {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Mnemonic ampersands are removed before the texts are compared.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
  }
  // Deleting the translators uninstalls them, so the next check sees Qt's untranslated texts.
  qDeleteAll(application.findChildren<QTranslator*>());
  // A language Qt has no translation for leaves the texts as they are.
  EXPECT_FALSE(app::InstallQtTranslations(application, QLocale(QLocale::Zulu)));
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Yes"));
}

// The start with the file read ahead on a thread of its own, against the
// start that reads it itself: the same first frame, state and errors.
class StartupReadTest : public MainFormTest {
 protected:
  // Everything compared between the two kinds of start: grabbed frame, title caption, first row,
  // band edges x1 y1 x2 y2, zoom, scroll position and the error texts shown.
  struct Start {
    QImage frame;
    QString title;
    int32_t firstRow = 0;
    int32_t band[4] = {};
    double zoom = 0;
    int32_t viewX = 0, viewY = 0;
    QStringList errors;
  };

  // A chart of a 1200 x 900 picture zoomed to 150 % and scrolled, with a
  // band and a first row.
  void WriteChart(const QString& chart) {
    // Uses a window of its own, replacing the fixture's previous form.
    CreateForm();
    form->show();
    form->LoadPicture(WritePicture(QStringLiteral("sample.png"), ChartImage(1200, 900)));
    iv::TImageView& view = form->View();
    view.SetZoom(150);
    view.SetViewX(200);
    view.SetViewY(100);
    // Band rows 50 to 83 with the first row at 83, the value later read back from the chart
    // header.
    view.Select(10, 50, 1100, 83);
    form->FFirstRowY = 83;
    form->FFilename = chart;
    form->SaveChartState();
    // The settings file is removed, so it is not left for the starts that follow.
    QFile::remove(vok::IniFileName());
  }

  // A new window started with `argument`, its file read ahead or by the
  // window itself; what reads ahead must live as long as the window.
  std::unique_ptr<app::TStartupRead> StartForm(const QString& argument, bool readAhead) {
    CreateForm();
    std::unique_ptr<app::TStartupRead> ahead;
    // The reader is built and started before the window's start runs, then handed to the window as
    // a raw pointer; the returned unique_ptr keeps it alive.
    if (readAhead) {
      ahead = std::make_unique<app::TStartupRead>(argument, programDir.path() + QLatin1Char('/'));
      ahead->StartPictureRead();
      form->UseStartupRead(ahead.get());
    }
    form->FormShow(argument);
    // One pass of the event loop, so the start's queued work runs before the caller inspects the
    // window.
    QCoreApplication::processEvents();
    return ahead;
  }

  Start Run(const QString& argument, bool readAhead) {
    // Declared before the window is reset below, so the reader outlives the window.
    const std::unique_ptr<app::TStartupRead> ahead = StartForm(argument, readAhead);
    Start start;
    start.frame = form->grab().toImage();
    start.title = form->TitleBar1->Items(app::TMainForm::kTitleItem).Caption();
    start.firstRow = form->FFirstRowY;
    const iv::TImageView& view = form->View();
    start.band[0] = view.SelX1();
    start.band[1] = view.SelY1();
    start.band[2] = view.SelX2();
    start.band[3] = view.SelY2();
    start.zoom = view.ZoomX();
    start.viewX = view.ViewX();
    start.viewY = view.ViewY();
    start.errors = dialogs->errors;
    // close() returning true means the window accepted closing; the form is then destroyed while
    // ahead is still alive.
    EXPECT_TRUE(form->close());
    form.reset();
    return start;
  }

  void ExpectSameStart(const QString& argument, const char* label) {
    const Start itself = Run(argument, false);
    const Start ahead = Run(argument, true);
    // QImage equality compares the pixels, so the two first frames must match exactly.
    EXPECT_TRUE(ahead.frame == itself.frame) << label;
    EXPECT_EQ(ahead.title, itself.title) << label;
    EXPECT_EQ(ahead.firstRow, itself.firstRow) << label;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ahead.band[i], itself.band[i]) << label << " edge " << i;
    EXPECT_EQ(ahead.zoom, itself.zoom) << label;
    EXPECT_EQ(ahead.viewX, itself.viewX) << label;
    EXPECT_EQ(ahead.viewY, itself.viewY) << label;
    EXPECT_EQ(ahead.errors, itself.errors) << label;
  }
};

TEST_F(StartupReadTest, ChartOrPictureReadAheadGivesTheSameFirstFrame) {
  const QString defaultChart = ProgramFile(QStringLiteral("default.chart"));
  // First the default chart with no argument; renaming it then serves the same chart as a named
  // argument and leaves no default chart for the picture cases.
  WriteChart(defaultChart);
  ExpectSameStart(QString(), "default chart");
  const QString named = ProgramFile(QStringLiteral("owl.chart"));
  ASSERT_TRUE(QFile::rename(defaultChart, named));
  ExpectSameStart(named, "chart argument");
  const QString picture = WritePicture(QStringLiteral("cat.png"), ChartImage(900, 700));
  ExpectSameStart(picture, "picture argument");
  const QString jpeg = WritePicture(QStringLiteral("cat.jpg"), ChartImage(640, 480));
  ExpectSameStart(jpeg, "jpeg argument");
}

TEST_F(StartupReadTest, DamagedChartReadAheadIsReportedAndKeptAsideAsBefore) {
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  WriteChart(chart);
  // Cuts the last 1000 bytes off the saved chart and keeps the shortened bytes as the damaged
  // content to restore before each pass.
  QFile file(chart);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray whole = file.readAll();
  ASSERT_TRUE(file.resize(whole.size() - 1000));
  file.close();
  const QByteArray damaged = whole.left(whole.size() - 1000);

  for (const bool readAhead : {false, true}) {
    // Each pass rewrites the damaged chart and removes any .bak file, so both modes start from the
    // same files.
    ASSERT_TRUE(QFile::remove(chart));
    QFile::remove(chart + QStringLiteral(".bak"));
    QFile out(chart);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(damaged);
    out.close();
    const Start start = Run(chart, readAhead);
    // Exactly one error must be reported, and the damaged file must be set aside byte for byte
    // under the .bak name.
    ASSERT_EQ(start.errors.size(), 1) << readAhead;
    EXPECT_TRUE(start.errors.first().contains(QStringLiteral("повреждены")))
        << qPrintable(start.errors.first());
    QFile bak(chart + QStringLiteral(".bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly)) << "kept aside, read ahead: " << readAhead;
    EXPECT_EQ(bak.readAll(), damaged);
  }
  // Finally both modes run on whatever chart the last pass left, and they must agree.
  ExpectSameStart(chart, "damaged chart");
}

// A start-up chart that cannot be read leaves the view as a clean start
// leaves it, read ahead or not: the darkening the check mark shows, a drag
// outside the band that keeps the band, and the clean options in every
// chart written afterwards.
TEST_F(StartupReadTest, DamagedStartChartLeavesTheViewOfACleanStart) {
  // Taken from the fixture's window before WriteChart replaces it, as the options of a clean
  // start.
  const apptest::ViewOptions clean = apptest::OptionsOf(form->View());
  const QString chart = ProgramFile(QStringLiteral("default.chart"));
  WriteChart(chart);
  // The first 600 bytes of the chart form the damaged start-up chart.
  const QByteArray damaged = qvtest::ReadBytes(chart).left(600);
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(600, 400));
  const QString pictureChart = ProgramFile(QStringLiteral("owl.chart"));

  for (const bool readAhead : {false, true}) {
    ASSERT_TRUE(qvtest::WriteBytes(chart, damaged));
    QFile::remove(chart + QStringLiteral(".bak"));
    // owl.chart is removed, so the copy read back after closing is one written during this pass.
    QFile::remove(pictureChart);
    const std::unique_ptr<app::TStartupRead> ahead = StartForm(QString(), readAhead);
    ASSERT_EQ(dialogs->errors.size(), 1) << "read ahead: " << readAhead;
    EXPECT_EQ(apptest::OptionsOf(form->View()), clean) << "read ahead: " << readAhead;
    EXPECT_TRUE(form->ShadowAction->isChecked()) << "read ahead: " << readAhead;

    // A queued answer for the open dialog, consumed by OpenActionExecute.
    dialogs->openAnswers.push_back(picture);  // F2
    form->OpenActionExecute();
    const iv::TImageView& view = form->View();
    EXPECT_EQ(apptest::OptionsOf(view), clean) << "read ahead: " << readAhead;
    EXPECT_TRUE(form->ShadowAction->isChecked()) << "read ahead: " << readAhead;
    const iv::TIVBox band = view.SelectedRect();
    ASSERT_GT(band.height, 0);
    QWidget* canvas = form->ImageView1->viewport();
    // Drags from 100 px right of the band's left edge and 60 px above its top, in client
    // coordinates, to a point 50 by 30 px further on; both ends must lie on the canvas.
    const QPoint from(qRound(view.BitmapToClientX(band.x + 100)),
                      qRound(view.BitmapToClientY(band.y - 60)));
    ASSERT_TRUE(canvas->rect().contains(from + QPoint(50, 30)));
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(50, 30));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(50, 30));
    // A drag outside the band leaves the band as it was.
    EXPECT_EQ(view.SelectedRect(), band) << "read ahead: " << readAhead;

    EXPECT_TRUE(form->close());
    form.reset();
    // After closing, the default chart and the picture's chart are both read back and must show no
    // error and clean options.
    for (const QString& written : {chart, pictureChart}) {
      iv::TImageView reread;
      const app::TChartRead read = app::ReadChart(written, reread);
      EXPECT_FALSE(read.error) << qPrintable(written);
      EXPECT_EQ(apptest::OptionsOf(reread), clean)
          << qPrintable(written) << ", read ahead: " << readAhead;
    }
  }
}

// A picture for a reader of our own is decoded from the start; one read
// through Qt waits for the application.
TEST_F(StartupReadTest, OwnFormatPictureIsDecodedBeforeTheApplicationIsAskedFor) {
  const struct {
    const char* name;
    bool decodedAtOnce;
  } cases[] = {{"cat.png", true}, {"cat.jpg", true}, {"cat.bmp", false}};
  for (const auto& c : cases) {
    const QString picture = WritePicture(QString::fromLatin1(c.name), ChartImage(300, 200));
    for (const bool started : {false, true}) {
      app::TStartupRead ahead(picture, programDir.path() + QLatin1Char('/'));
      if (started) ahead.StartPictureRead();
      // TakePicture for the reader's own file; the load flag and a width of 300 confirm the
      // decoded picture.
      const std::optional<app::TStartupPicture> taken = ahead.TakePicture(picture);
      EXPECT_EQ(taken.has_value(), c.decodedAtOnce || started)
          << c.name << " started: " << started;
      if (taken) {
        EXPECT_TRUE(taken->load) << c.name;
        EXPECT_EQ(taken->picture->Width(), 300) << c.name;
      }
    }
  }
}

TEST_F(StartupReadTest, ReadAheadServesOnlyItsOwnFileAndOnlyOnce) {
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  WriteChart(chart);
  app::TStartupRead ahead(chart, programDir.path() + QLatin1Char('/'));
  iv::TImageView view;
  // A different chart name, or asking for a picture when the reader holds a chart, gives nothing
  // and leaves the view empty.
  EXPECT_FALSE(ahead.TakeChart(ProgramFile(QStringLiteral("other.chart")), view).has_value());
  EXPECT_FALSE(ahead.TakePicture(chart).has_value());
  EXPECT_TRUE(view.IsEmpty());
  const std::optional<app::TChartRead> read = ahead.TakeChart(chart, view);
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->error);
  ASSERT_TRUE(read->header.has_value());
  // These are the values WriteChart saved: first row 83, and a 1200-wide picture at zoom 150.
  EXPECT_EQ(read->header->FirstRowY, 83);
  EXPECT_EQ(view.IVBitmap()->Width(), 1200);
  EXPECT_EQ(view.ZoomX(), 150);
  // A second take of the same chart gives nothing, because the read is handed out only once.
  EXPECT_FALSE(ahead.TakeChart(chart, view).has_value());
}

}  // namespace
