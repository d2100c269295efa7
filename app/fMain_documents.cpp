// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

void TMainForm::LoadPicture(const QString&) {}
void TMainForm::OpenActionExecute() {}
void TMainForm::ActionPasteExecute() {}
void TMainForm::ActionSaveAsExecute() {}

}  // namespace app
