// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

void TMainForm::SaveSettings() {}

}  // namespace app
