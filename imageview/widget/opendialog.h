#pragma once
// The open dialog of the image view component: every picture format the
// loader reads, with a preview of the selected picture.

#include <QString>

class QWidget;

namespace iv {

// Shows the dialog modally. The filter list holds, in order: one entry for
// every readable extension plus those of `extraFilter`, all files, one entry
// per picture format, and `extraFilter` ("Description|*.ext") last; the
// first entry is selected. Returns the chosen file, or empty on Cancel.
QString ExecuteOpenDialog(QWidget* parent, const QString& extraFilter);

// The filter list the dialog shows, in Qt's "Description (*.a *.b)" form.
QStringList OpenDialogFilters(const QString& extraFilter);

}  // namespace iv
