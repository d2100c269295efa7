// The real dialogs of the main window, as the user sees them.
#include "app/formdialogs.h"
#include "tests/common/qtapplication.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// A path in a failure message as the text it is.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// The chart name box shows the whole proposed path, its beginning included,
// with the cursor at its end as the box opens.
class InputBoxTest : public ::testing::TestWithParam<QString> {};

TEST_P(InputBoxTest, ShowsTheWholeProposedPath) {
  qvtest::EnsureApplication();
  const QString path = GetParam();
  const auto dialog = app::MakeInputBox(nullptr, QStringLiteral("Имя файла схемы"),
                                        QStringLiteral("Где сохранить схему"), path);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  auto* edit = dialog->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), path);
  edit->setCursorPosition(path.size());
  const QRect inside = edit->contentsRect();
  EXPECT_EQ(edit->cursorPositionAt(QPoint(inside.left() + 1, inside.center().y())), 0)
      << "the path's beginning is scrolled out of sight";
  EXPECT_EQ(dialog->textValue(), path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InputBoxTest,
    ::testing::Values(QStringLiteral("/tmp/charts/chart1.chart"),
                      QStringLiteral("/home/вязальщица/Документы/Вязание/Свитер с оленями.chart")),
    [](const ::testing::TestParamInfo<QString>& info) {
      return "path" + std::to_string(info.index);
    });

}  // namespace
