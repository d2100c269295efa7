// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

void TMainForm::Timer1Timer() {}
void TMainForm::CheckForUpdate() {}

}  // namespace app
