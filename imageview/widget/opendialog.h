#pragma once
// The open dialog of the image view component: every picture format the
// loader reads, with a preview of the selected picture.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace iv {

// Shows the dialog modally. The filter list holds, in order: one entry for
// every readable extension plus those of `extraFilter`, all files, one entry
// per picture format, and `extraFilter` ("Description|*.ext") last; the
// first entry is selected. The dialog starts in `folder` when it exists.
// Returns the chosen file, or empty on Cancel.
QString ExecuteOpenDialog(QWidget* parent, const QString& extraFilter,
                          const QString& folder = QString());

// The filter list the dialog shows, in Qt's "Description (*.a *.b)" form.
QStringList OpenDialogFilters(const QString& extraFilter);

// The preview of a file: its picture scaled down to fit `box` (never
// enlarged), or a null image when it is no picture that can be shown.
QImage OpenDialogPreview(const QString& fileName, const QSize& box);

}  // namespace iv
