// The columns of the open and save dialogs' file lists are as wide as what
// they show and fill the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "app/formdialogs.h"
#include "imageview/widget/filelistcolumns.h"
#include "imageview/widget/opendialog.h"
#include "tests/common/qtapplication.h"

namespace {

struct WidthCase {
  std::vector<int> contents;
  int room;
  std::vector<int> widths;
};

TEST(FileListColumns, OtherColumnsGetTheirContentsAndTheNameTheRest) {
  const WidthCase cases[] = {
      {{120, 70, 110, 115}, 500, {205, 70, 110, 115}},  // room to spare goes to the name
      {{205, 70, 110, 115}, 500, {205, 70, 110, 115}},  // just enough
      {{300, 70, 110, 115}, 500, {250, 70, 110, 115}},  // the name keeps half the room
      {{100, 70, 110, 115}, 200, {100, 70, 110, 115}},  // a short name keeps its own
      {{}, 300, {}},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.room);
    EXPECT_EQ(iv::FileColumnWidths(c.contents, c.room), c.widths);
  }
}

// Whether every column but the name is as wide as its entries and heading
// need and the columns reach the list's right edge.
bool ColumnsFit(QTreeView& list) {
  const QHeaderView* header = list.header();
  const QAbstractItemView& view = list;
  int end = 0;
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    const int needed = std::max(view.sizeHintForColumn(column), header->sectionSizeHint(column));
    if (column > 0 && header->sectionSize(column) < needed) return false;
    end = std::max(end, header->sectionPosition(column) + header->sectionSize(column));
  }
  return end >= list.viewport()->width();
}

// Shows `folder` in the dialog that is open now and waits until its columns
// fit, at most a generous while; returns the dialog's list.
QTreeView* ShowFolderAndWaitForFit(const QString& folder, bool& fitted) {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (!dialog) return nullptr;
  dialog->setDirectory(folder);
  auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!list) return nullptr;
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QModelIndex first = list->model()->index(0, 1, list->rootIndex());
    if (first.isValid() && !first.data().toString().isEmpty() && ColumnsFit(*list)) {
      fitted = true;
      break;
    }
  }
  return list;
}

void ExpectColumnsFitFor(const QString& folder, bool& fitted) {
  ASSERT_NE(ShowFolderAndWaitForFit(folder, fitted), nullptr);
  QApplication::activeModalWidget()->close();
}

class FileDialogColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::EnsureApplication();
    ASSERT_TRUE(folder.isValid());
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("a rather long chart name.bmp"))));
    QFile chart(folder.filePath(QStringLiteral("a rather long chart name.chart")));
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
    chart.write(QByteArray(950000, 'x'));
  }
  QTemporaryDir folder;
  bool fitted = false;
};

TEST_F(FileDialogColumnsTest, OpenDialog) {
  QTimer::singleShot(0, [this] { ExpectColumnsFitFor(folder.path(), fitted); });
  iv::ExecuteOpenDialog(nullptr, QStringLiteral("Схемы (*.chart)|*.chart"));
  EXPECT_TRUE(fitted);
}

TEST_F(FileDialogColumnsTest, SaveDialog) {
  QTimer::singleShot(0, [this] { ExpectColumnsFitFor(folder.path(), fitted); });
  app::TRealFormDialogs().ExecuteSaveDialog(nullptr, folder.filePath(QStringLiteral("new.chart")));
  EXPECT_TRUE(fitted);
}

// A column the user sized by hand keeps its width when the dialog changes.
TEST_F(FileDialogColumnsTest, ColumnSizedByHandStaysAsTheUserLeftIt) {
  int typeWidth = -1;
  QTimer::singleShot(0, [this, &typeWidth] {
    QTreeView* list = ShowFolderAndWaitForFit(folder.path(), fitted);
    ASSERT_NE(list, nullptr);
    list->header()->resizeSection(2, 40);
    QWidget* dialog = QApplication::activeModalWidget();
    dialog->resize(dialog->width() + 60, dialog->height());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    typeWidth = list->header()->sectionSize(2);
    dialog->close();
  });
  iv::ExecuteOpenDialog(nullptr, QStringLiteral("Схемы (*.chart)|*.chart"));
  EXPECT_TRUE(fitted);
  EXPECT_EQ(typeWidth, 40);
}

}  // namespace
