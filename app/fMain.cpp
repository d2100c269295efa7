// PLACEHOLDER: the window's construction is being written.
#include "app/fMain.h"

#include "imageview/io/imageio.h"
#include "imageview/widget/imageviewwidget.h"
#include "platform/stepsound.h"

namespace app {

QString PanelArrowCaption(bool panelVisible) {
  return panelVisible ? QStringLiteral("\u02C4") : QStringLiteral("\u02C5");
}

TMainForm::TMainForm(std::unique_ptr<TFormDialogs> dialogs, QWidget* parent)
    : QWidget(parent), fDialogs(std::move(dialogs)) {}
TMainForm::~TMainForm() = default;
void TMainForm::FormCreate() {}
void TMainForm::FormShow(const QString&) {}
void TMainForm::FormClose() {}
void TMainForm::CloseActionExecute() {}
iv::TImageView& TMainForm::View() { return ImageView1->View(); }
const iv::TImageView& TMainForm::View() const { return ImageView1->View(); }
void TMainForm::resizeEvent(QResizeEvent*) {}
void TMainForm::closeEvent(QCloseEvent*) {}

}  // namespace app
