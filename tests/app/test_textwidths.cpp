// Every text of every window of the program fits its control in the font
// and style the program really uses here, whatever fonts are installed.
#include "app/fHelp.h"
#include "app/fNewVersion.h"
#include "app_test_support.h"
#include "skin/skin.h"
#include "skin/textfit.h"
#include "tests/common/qtapplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QLabel>

#include <memory>

namespace {

// A control's caption as the user reads it.
QString Caption(const QWidget& control) {
  if (auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  return QString();
}

class TextWidthTest : public apptest::MainFormTest {
 protected:
  void SetUp() override {
    qvtest::EnsureApplication();
    skin::ApplySkin(*qApp);  // the program's font and style sheet, as at start
    MainFormTest::SetUp();
  }
  void TearDown() override {
    MainFormTest::TearDown();
    qApp->setStyleSheet(QString());
  }
};

TEST_F(TextWidthTest, EveryWindowHoldsItsTexts) {
  auto notice = std::make_unique<app::TNewVersionForm>(form.get());
  // The longest text the notice is given: a version name as the server sends it.
  notice->InfoLabel->setText(QStringLiteral("Доступна новая версия программы 1.4.12 (сборка 1012)"));
  const std::vector<std::pair<const char*, QWidget*>> windows = {
      {"main window", form.get()},
      {"help window", new app::THelpForm(form.get())},
      {"new-version notice", notice.get()},
  };
  int checked = 0;
  for (const auto& [name, window] : windows) {
    window->show();  // laid out as the user sees it
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (Caption(*control).isEmpty() || control->window() != window) continue;
      SCOPED_TRACE(std::string(name) + ": " + Caption(*control).toStdString());
      const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
      EXPECT_TRUE(window->rect().contains(inWindow));
      if (auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
      } else {
        EXPECT_LE(skin::TextWidth(*control), control->width());
        // The measure itself is sound: the caption alone is narrower.
        EXPECT_LT(control->fontMetrics().horizontalAdvance(Caption(*control)), control->width());
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 5);  // two links, the notice's label, check box and button
}

}  // namespace
