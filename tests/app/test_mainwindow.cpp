// The main window's components: actions, menus, title-bar items, tool panel;
// what its start leaves for after the first frame; Qt's own texts.
#include "app_test_support.h"

#include "app/qttranslations.h"
#include "tests/common/qtapplication.h"

#include "imageview/widget/imageviewwidget.h"
#include "skin/titlebar.h"
#include "skin/weblabel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

namespace {

using apptest::MainFormTest;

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
    auto* action = form->findChild<QAction*>(QString::fromLatin1(c.name));
    ASSERT_NE(action, nullptr) << c.name;
    EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.name;
    EXPECT_EQ(action->isChecked(), c.checkedAtStart) << c.name;
  }
}

TEST_F(MainFormTest, ContextMenuHoldsItsEighteenItemsInOrder) {
  const char* expected[] = {"Открыть", "Сохранить как...", "", "По размеру окна", "По высоте",
                            "По ширине", "", "Увеличить масштаб", "Уменьшить масштаб",
                            "Реальный размер 100%", "", "Звук", "Затемнение", "", "Вниз", "Вверх",
                            "", "Запомнить как первый ряд"};
  const QList<QAction*> items = form->PopupMenu1->actions();
  ASSERT_EQ(items.size(), 18);
  for (int i = 0; i < 18; ++i) {
    EXPECT_EQ(items[i]->isSeparator(), *expected[i] == '\0') << i;
    EXPECT_EQ(items[i]->text(), QString::fromUtf8(expected[i])) << i;
  }
}

TEST_F(MainFormTest, ZoomItemAndViewShowTheSameMenu) {
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kZoomItem).DropdownMenu, form->PopupMenu1);
  form->show();
  QTimer::singleShot(0, form->PopupMenu1, &QMenu::close);
  emit form->ImageView1->customContextMenuRequested(QPoint(10, 10));
  EXPECT_TRUE(form->PopupMenu1->isVisible());
  form->PopupMenu1->close();
}

TEST_F(MainFormTest, ZoomItemsAreGreyedWithoutPictureWhileButtonsStayEnabled) {
  emit form->PopupMenu1->aboutToShow();
  const QList<QAction*> items = form->PopupMenu1->actions();
  EXPECT_FALSE(items[7]->isEnabled());
  EXPECT_FALSE(items[8]->isEnabled());
  EXPECT_TRUE(items[9]->isEnabled());
  EXPECT_TRUE(form->ZoomInButton->isEnabled());
  EXPECT_TRUE(form->ZoomOutButton->isEnabled());

  ASSERT_TRUE(form->View().IVBitmap()->Allocate(40, 30, iv::TIVPixelFormat::iv24RGB));
  form->View().Update();
  emit form->PopupMenu1->aboutToShow();
  EXPECT_TRUE(items[7]->isEnabled());
  EXPECT_TRUE(items[8]->isEnabled());
}

TEST_F(MainFormTest, RowMenuHasFortyItemsInFourColumnsOfTen) {
  const QList<QAction*> items = form->RowsPopupMenuItems();
  ASSERT_EQ(items.size(), 40);
  for (int n = 1; n <= 40; ++n) {
    EXPECT_EQ(items[n - 1]->text(), QString::number(n));
    EXPECT_EQ(items[n - 1]->data().toInt(), n);
  }
  // Item 25 stands in the third column.
  QToolButton* button25 = nullptr;
  for (auto* button : form->RowsPopupMenu->findChildren<QToolButton*>())
    if (button->defaultAction() == items[24]) button25 = button;
  ASSERT_NE(button25, nullptr);
  auto* grid = qobject_cast<QGridLayout*>(button25->parentWidget()->layout());
  ASSERT_NE(grid, nullptr);
  int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(grid->indexOf(button25), &row, &column, &rowSpan, &columnSpan);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 4);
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
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kHelpItem).Caption(), QStringLiteral(" ? "));
}

struct ButtonCase {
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
  EXPECT_EQ(form->OpenButton->nextInFocusChain(), form->ButtonUp);
  EXPECT_EQ(form->ButtonUp->nextInFocusChain(), form->ButtonDown);
  EXPECT_EQ(form->ButtonDown->nextInFocusChain(), form->ZoomInButton);
  EXPECT_EQ(form->ZoomInButton->nextInFocusChain(), form->ZoomOutButton);
  EXPECT_EQ(form->ZoomOutButton->nextInFocusChain(), form->PasteButton);
}

TEST_F(MainFormTest, LinkStaysAtTheRightEdgeOfThePanel) {
  form->show();
  const int rightGap = form->TopPanel->width() - form->web1->geometry().right() - 1;
  form->resize(1000, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->TopPanel->width() - form->web1->geometry().right() - 1, rightGap);
  EXPECT_EQ(form->web1->text(), QStringLiteral("Перейти на сайт программы..."));
}

TEST_F(MainFormTest, WindowCaptionIsTheProgramName) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Квенливар"));
  EXPECT_EQ(form->FFirstRowY, -1);
  EXPECT_TRUE(form->FLastPictureFilename.isEmpty());
  EXPECT_TRUE(form->FDataPath.endsWith(QLatin1Char('/')));
}

TEST_F(MainFormTest, FileTypeIsRegisteredAfterTheFirstFrameNotBefore) {
  const QString entry = qEnvironmentVariable("XDG_DATA_HOME") +
                        QStringLiteral("/applications/quenlivar.desktop");
  form->FormShow(QString());
  EXPECT_FALSE(QFile::exists(entry)) << "registered before the window was drawn";
  const QDeadlineTimer deadline(10000);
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

TEST(QtTranslations, RussianLocaleGivesQtsOwnButtonsInRussian) {
  qvtest::EnsureApplication();
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                     QStringLiteral("/qtbase_ru.qm")))
    GTEST_SKIP() << "Qt's Russian translations are not installed";
  QCoreApplication& application = *QCoreApplication::instance();
  ASSERT_TRUE(app::InstallQtTranslations(application, QLocale(QLocale::Russian, QLocale::Russia)));
  {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
  }
  qDeleteAll(application.findChildren<QTranslator*>());
  // A language Qt has no translation for leaves the texts as they are.
  EXPECT_FALSE(app::InstallQtTranslations(application, QLocale(QLocale::Zulu)));
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Yes"));
}

}  // namespace
