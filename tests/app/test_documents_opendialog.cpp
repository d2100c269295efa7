// The open dialog's filter list and its picture preview.
#include "imageview/io/imageio.h"
#include "tests/common/specialfiles.h"
#include "tests/common/qtapplication.h"
#include "imageview/widget/opendialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The filter list puts one filter for everything readable first, then all files "(*)", then each
// image format's own filter, and the extra filter last: formats plus three.
TEST(OpenDialog, FilterListOrder) {
  const QStringList filters = iv::OpenDialogFilters(QStringLiteral("Схемы (*.chart)|*.chart"));
  const QStringList formats = iv::TImageIO::FormatFilters();
  ASSERT_FALSE(formats.isEmpty());
  ASSERT_EQ(filters.size(), formats.size() + 3);

  QStringList everything;
  for (const QString& extension : iv::TImageIO::ReadableExtensions())
    everything << QStringLiteral("*.") + extension;
  everything << QStringLiteral("*.chart");
  // The first filter's patterns are every readable extension and then the extra filter's, joined
  // by spaces in parentheses.
  EXPECT_TRUE(filters[0].endsWith(QStringLiteral("(%1)").arg(everything.join(QLatin1Char(' ')))))
      << qPrintable(filters[0]);
  EXPECT_TRUE(filters[1].endsWith(QStringLiteral("(*)"))) << qPrintable(filters[1]);
  EXPECT_EQ(filters.mid(2, formats.size()), formats);
  EXPECT_EQ(filters.last(), QStringLiteral("Схемы (*.chart)"));
}

// The extra filter is given as description, '|', then patterns split by ';'; the list shows it as
// description with the patterns space-separated in parentheses.
TEST(OpenDialog, ExtraFilterWithoutPatternsInItsDescription) {
  const QStringList filters = iv::OpenDialogFilters(QStringLiteral("Charts|*.chart;*.CHART"));
  EXPECT_EQ(filters.last(), QStringLiteral("Charts (*.chart *.CHART)"));
  EXPECT_TRUE(filters[0].endsWith(QStringLiteral("*.chart *.CHART)")));
}

TEST(OpenDialog, ShowsThePreviewAndReturnsTheChosenFile) {
  qvtest::EnsureApplication();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("owl.png"));
  QImage picture(800, 400, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(path));

  QSize previewSize;
  QString selectedFilter;
  int selectedIndex = -1;
  // The zero-delay timer runs once the dialog's modal loop has started, so the dialog is the
  // active modal widget.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The type box names the filters without their patterns; this Qt then
    // reports the selected filter by its name alone.
    selectedFilter = dialog->selectedNameFilter();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    selectedIndex = types->currentIndex();
    dialog->setDirectory(dir.path());
    dialog->selectFile(path);
    auto* preview = dialog->findChild<QLabel*>(QStringLiteral("preview"));
    ASSERT_NE(preview, nullptr);
    // Emitting currentChanged drives the preview at once instead of waiting for the view to report
    // the selection.
    emit dialog->currentChanged(path);
    previewSize = preview->pixmap().size();
    static_cast<QDialog*>(dialog)->accept();
  });
  const QString chosen = iv::ExecuteOpenDialog(nullptr, QStringLiteral("Схемы (*.chart)|*.chart"));
  EXPECT_EQ(chosen, path);
  // 800x400 fitted into the 200x200 box scales by a quarter: 200x100.
  EXPECT_EQ(previewSize, QSize(200, 100));
  // The dialog opens on the first filter, the one for everything readable.
  EXPECT_EQ(selectedIndex, 0);
  const QString first = iv::OpenDialogFilters(QStringLiteral("Схемы (*.chart)|*.chart"))[0];
  EXPECT_TRUE(selectedFilter == first || first.startsWith(selectedFilter + QStringLiteral(" (")))
      << qPrintable(selectedFilter);
}

// With the preview beside it the file list still shows its name and size
// columns whole, and the type box every filter's name whole.
TEST(OpenDialog, ListAndTypeBoxReadWholeBesideThePreview) {
  qvtest::EnsureApplication();
  QTemporaryDir dir;
  int sizeColumnEnd = 0, listRoom = 0;
  QStringList cutFilters;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir.path());
    // Posted events are delivered so that the directory's listing and the header's layout are in
    // place before measuring.
    QCoreApplication::sendPostedEvents();
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(types, nullptr);
    // The right edge of column 1, the size column, which must fit in the list's visible width.
    sizeColumnEnd = list->header()->sectionPosition(1) + list->header()->sectionSize(1);
    listRoom = list->viewport()->width();
    QStyleOptionComboBox option;
    option.initFrom(types);
    // The width the combo box's style leaves for the item text; a filter name wider than that
    // would be cut.
    const int textRoom =
        types->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, types)
            .width();
    for (int i = 0; i < types->count(); ++i)
      if (types->fontMetrics().horizontalAdvance(types->itemText(i)) > textRoom)
        cutFilters << types->itemText(i);
    dialog->reject();
  });
  // The rejected dialog returns an empty name.
  EXPECT_TRUE(iv::ExecuteOpenDialog(nullptr, QStringLiteral("Схемы (*.chart)|*.chart")).isEmpty());
  EXPECT_GT(sizeColumnEnd, 0);
  EXPECT_LE(sizeColumnEnd, listRoom);
  EXPECT_TRUE(cutFilters.isEmpty()) << qPrintable(cutFilters.join(QLatin1Char('\n')));
}

TEST(OpenDialog, StartsInTheFolderItIsGiven) {
  qvtest::EnsureApplication();
  QTemporaryDir dir;
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Compared as absolute paths, so the two spellings of the temporary folder match.
    shown = dialog->directory().absolutePath();
    dialog->reject();
  });
  iv::ExecuteOpenDialog(nullptr, QStringLiteral("Схемы (*.chart)|*.chart"), dir.path());
  EXPECT_EQ(shown, QDir(dir.path()).absolutePath());
}

// The preview shrinks to fit the box and never enlarges: 800x400 by a quarter to 200x100, 300x1200
// by a sixth to 50x200, 50x20 kept; a chart or a missing file has none.
TEST(OpenDialog, PreviewFitsTheBoxWithoutEnlarging) {
  qvtest::EnsureApplication();
  QTemporaryDir dir;
  const struct {
    QSize picture;
    QSize preview;  // empty: no preview
    const char* file;
  } cases[] = {
      {QSize(800, 400), QSize(200, 100), "wide.png"},
      {QSize(300, 1200), QSize(50, 200), "tall.jpg"},
      {QSize(50, 20), QSize(50, 20), "small.png"},
      {QSize(), QSize(), "owl.chart"},
      {QSize(), QSize(), "missing.png"},
  };
  QFile chart(dir.filePath(QStringLiteral("owl.chart")));
  ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
  // A file that starts with the chart signature, not a picture: its preview must be null.
  chart.write(QByteArray("QUENLIVARSTATE") + QByteArray(600, '\0'));
  chart.close();
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    if (c.picture.isValid()) {
      QImage picture(c.picture, QImage::Format_RGB32);
      picture.fill(Qt::darkCyan);
      ASSERT_TRUE(picture.save(path)) << c.file;
    }
    const QImage preview = iv::OpenDialogPreview(path, QSize(200, 200));
    EXPECT_EQ(preview.isNull(), !c.preview.isValid()) << c.file;
    if (c.preview.isValid()) {
      EXPECT_EQ(preview.size(), c.preview) << c.file;
    }
  }
}

// Selecting a FIFO shows no preview and never waits for a writer.
TEST(OpenDialog, PreviewOfAFifoIsNoneAndNeverWaits) {
  qvtest::EnsureApplication();
  QTemporaryDir dir;
  // Named .png so that the extension alone would choose a picture reader for the pipe.
  const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
  ASSERT_TRUE(qvtest::MakeFifo(fifo));
  QImage preview;
  // EndsWithoutAWriter reports whether the preview call returned while no writer ever opened the
  // pipe.
  EXPECT_TRUE(qvtest::EndsWithoutAWriter(
      fifo, [&] { preview = iv::OpenDialogPreview(fifo, QSize(200, 200)); }));
  EXPECT_TRUE(preview.isNull());
}

}  // namespace
