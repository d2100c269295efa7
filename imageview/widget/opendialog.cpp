#include "imageview/widget/opendialog.h"

#include "imageview/io/imageio.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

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
  QImageReader reader(fileName);
  if (!reader.canRead()) return QImage();
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  return reader.read();
}

QString ExecuteOpenDialog(QWidget* parent, const QString& extraFilter) {
  QFileDialog dialog(parent);
  // The preview needs the dialog's own widgets.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QStringList filters = OpenDialogFilters(extraFilter);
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

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace iv
