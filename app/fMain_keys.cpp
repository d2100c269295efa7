// PLACEHOLDER: to be replaced by the real implementation.
#include "app/fMain.h"

#include <QKeyEvent>

namespace app {

void TMainForm::FormKeyUp(uint16_t&, Qt::KeyboardModifiers) {}
void TMainForm::FormResize() {}
void TMainForm::Action_UpExecute() {}
void TMainForm::Action_DownExecute() {}
void TMainForm::keyPressEvent(QKeyEvent*) {}
void TMainForm::keyReleaseEvent(QKeyEvent*) {}
bool TMainForm::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }

}  // namespace app
