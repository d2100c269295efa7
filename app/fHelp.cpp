// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fHelp.h"

namespace app {

THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {}

void ShowHelpForm(QWidget* parent) {
  THelpForm form(parent);
  form.exec();
}

}  // namespace app
