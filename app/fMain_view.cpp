// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

void TMainForm::UpdateTitleCaption() {}
void TMainForm::UpdateZoomCaption(double) {}
void TMainForm::Zoom100ActionExecute() {}
void TMainForm::ImageViewZoomIn1Execute() {}
void TMainForm::ImageViewZoomOut1Execute() {}
void TMainForm::AutoFitActionExecute() {}
void TMainForm::FitToWidthActionExecute() {}
void TMainForm::FitToHeightActionExecute() {}
void TMainForm::ImageView1ZoomIn(double&) {}
void TMainForm::ShadowActionExecute() {}
void TMainForm::TitleBar1Items5Click() {}
void TMainForm::TitleBar1Items2Click() {}

}  // namespace app
