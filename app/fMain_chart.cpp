// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

QString TMainForm::GetDefaultChartFileName() const { return FDataPath + QStringLiteral("default.chart"); }
void TMainForm::SaveChartState() {}
void TMainForm::LoadChartState() {}

}  // namespace app
