// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

QString TMainForm::InfoText() const { return {}; }
void TMainForm::InfoActionExecute() {}

}  // namespace app
