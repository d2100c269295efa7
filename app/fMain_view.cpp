// The title and zoom items of the title bar, the zoom and fit commands, the
// darkening and tool panel switches, and the help window.
#include "app/fMain.h"

#include "skin/titlebar.h"

#include <QAction>
#include <QFileInfo>
#include <QLocale>

namespace app {

void TMainForm::UpdateTitleCaption() {
  TitleBar1->Items(kTitleItem)
      .SetCaption(QFileInfo(FFilename).fileName() + QStringLiteral(" : Квенливар, ") +
                  QString::fromUtf16(kTitleVersion));
}

void TMainForm::UpdateZoomCaption(double zoom) {
  if (zoom == kCurrentZoom) zoom = View().ZoomX();
  // One decimal place with the user's decimal separator, no grouping.
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  TitleBar1->Items(kZoomItem).SetCaption(locale.toString(zoom, 'f', 1) + QLatin1Char('%'));
}

void TMainForm::Zoom100ActionExecute() {
  View().SetZoom(100.0);
  UpdateZoomCaption(kCurrentZoom);
}

void TMainForm::ImageViewZoomIn1Execute() {
  View().ZoomIn();
  UpdateZoomCaption(kCurrentZoom);
}

void TMainForm::ImageViewZoomOut1Execute() {
  View().ZoomOut();
  UpdateZoomCaption(kCurrentZoom);
}

void TMainForm::AutoFitActionExecute() {
  View().Fit();
  UpdateZoomCaption(kCurrentZoom);
}

void TMainForm::FitToWidthActionExecute() {
  View().FitToWidth();
  UpdateZoomCaption(kCurrentZoom);
}

void TMainForm::FitToHeightActionExecute() {
  View().FitToHeight();
  UpdateZoomCaption(kCurrentZoom);
}

void TMainForm::ImageView1ZoomIn(double& newZoom) { UpdateZoomCaption(newZoom); }

// The check mark follows the view's option, whatever it showed before.
void TMainForm::ShadowActionExecute() {
  iv::TImageView& view = View();
  view.SetSelectionOptions(iv::TIVSelectionOptions(view.SelectionOptions() ^ iv::ivsoMarkOuter));
  ShowDarkeningMark();
}

void TMainForm::ShowDarkeningMark() {
  ShadowAction->setChecked((View().SelectionOptions() & iv::ivsoMarkOuter) != 0);
}

void TMainForm::TitleBar1Items5Click() {
  TopPanel->setVisible(!PanelShown());
  TitleBar1->Items(kPanelArrowItem).SetCaption(PanelArrowCaption(PanelShown()));
}

void TMainForm::TitleBar1Items2Click() { Dialogs().ShowHelp(this); }

}  // namespace app
