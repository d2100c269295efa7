#include "imageview/widget/opendialog.h"

#include "imageview/io/imageio.h"
#include "imageview/widget/filelistcolumns.h"
#include "support/file_read_open.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeView>

#include <algorithm>

#include <unistd.h>

namespace iv {

namespace {

constexpr int kPreviewSide = 200;

struct TFilter {
  QString description;
  QStringList patterns;
};

// "Description|*.a;*.b" into its description and patterns.
TFilter ParseFilter(const QString& filter) {
  const qsizetype bar = filter.indexOf(QLatin1Char('|'));
  if (bar < 0) return {filter.trimmed(), {}};
  TFilter parsed{filter.left(bar).trimmed(), {}};
  for (const QString& pattern : filter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    parsed.patterns << pattern.trimmed();
  return parsed;
}

// The filter in Qt's form; a description that already ends with its
// patterns in parentheses is kept as it is.
QString QtFilter(const TFilter& filter) {
  const QString patterns = filter.patterns.join(QLatin1Char(' '));
  if (filter.description.endsWith(QStringLiteral("(%1)").arg(patterns))) return filter.description;
  return QStringLiteral("%1 (%2)").arg(filter.description, patterns);
}

// The room the type box needs to show its longest filter whole.
int TypeBoxWidth(QComboBox& types) {
  int text = 0;
  for (int i = 0; i < types.count(); ++i)
    text = std::max(text, types.fontMetrics().horizontalAdvance(types.itemText(i)));
  QStyleOptionComboBox option;
  option.initFrom(&types);
  return types.style()
      ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, types.fontMetrics().height()),
                         &types)
      .width();
}

// The room the file list needs to show its name and size columns whole.
int FileListWidth(QTreeView& list) {
  const QHeaderView* header = list.header();
  return header->sectionPosition(1) + header->sectionSize(1) + 2 * list.frameWidth() +
         list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
}

// Widens the dialog, preview and all, until the file list shows its name
// and size columns and the type box its longest filter, in the font in use;
// never past the screen.
void FitDialog(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  const QScreen* screen = dialog.screen();
  const int widest = screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
  dialog.resize(dialog.sizeHint());
  for (int pass = 0; pass < 3; ++pass) {
    dialog.layout()->activate();
    int grow = 0;
    if (list) grow = std::max(grow, FileListWidth(*list) - list->width());
    if (types) grow = std::max(grow, TypeBoxWidth(*types) - types->width());
    if (grow <= 0 || dialog.width() >= widest) break;
    dialog.resize(std::min(dialog.width() + grow, widest), dialog.height());
  }
}

}  // namespace

QStringList OpenDialogFilters(const QString& extraFilter) {
  const TFilter extra = ParseFilter(extraFilter);
  QStringList everything;
  for (const QString& extension : TImageIO::ReadableExtensions())
    everything << QStringLiteral("*.") + extension;
  everything << extra.patterns;
  QStringList filters;
  filters << QtFilter({QStringLiteral("Все поддерживаемые файлы"), everything});
  filters << QtFilter({QStringLiteral("Все файлы"), {QStringLiteral("*")}});
  filters << TImageIO::FormatFilters();
  if (!extra.patterns.isEmpty()) filters << QtFilter(extra);
  return filters;
}

QImage OpenDialogPreview(const QString& fileName, const QSize& box) {
  // Selecting a FIFO, socket or device shows no preview and never waits.
  const vok::TReadOpen opened = vok::OpenForReading(fileName);
  if (opened.handle < 0) return QImage();
  QFile file;
  if (!file.open(opened.handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(opened.handle);
    return QImage();
  }
  // The extension is the first guess at the format, the content the next.
  QImageReader reader(&file, QFileInfo(fileName).suffix().toLower().toLatin1());
  if (!reader.canRead()) return QImage();
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  return reader.read();
}

QString ExecuteOpenDialog(QWidget* parent, const QString& extraFilter, const QString& folder) {
  QFileDialog dialog(parent);
  // The preview needs the dialog's own widgets.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (!folder.isEmpty() && QDir(folder).exists()) dialog.setDirectory(folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QStringList filters = OpenDialogFilters(extraFilter);
  // The type box names each filter without its patterns: the list of every
  // readable extension is far wider than any screen.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.constFirst());

  auto* preview = new QLabel(&dialog);
  preview->setObjectName(QStringLiteral("preview"));
  preview->setFixedSize(kPreviewSide + 4, kPreviewSide + 4);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    preview->setPixmap(
        QPixmap::fromImage(OpenDialogPreview(path, QSize(kPreviewSide, kPreviewSide))));
  });
  FitDialog(dialog);
  FitFileListColumns(dialog);

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace iv
