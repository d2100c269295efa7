// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

void TMainForm::ResetSelection() {}
void TMainForm::GoToRow(int32_t) {}
void TMainForm::EnsureSelectionVisible() {}
void TMainForm::UpdateRowCaption() {}
void TMainForm::PlayStepSound() {}
void TMainForm::ResetSelActionExecute() {}
void TMainForm::MaxSelectWidthActionExecute() {}
void TMainForm::NGotoClick(int) {}
void TMainForm::ActionMarkAsFirstRowExecute() {}
void TMainForm::ActionSoundExecute() {}

}  // namespace app
