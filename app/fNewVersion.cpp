// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fNewVersion.h"

namespace app {

TNewVersionForm::TNewVersionForm(QWidget* parent) : QDialog(parent) {}

bool ShowNewVersionForm(QWidget*, const QString&, const QString&) { return false; }

}  // namespace app
