#pragma once
// THelpForm: the help window with the hot-key picture.

#include <QDialog>

namespace app {

class THelpForm : public QDialog {
  Q_OBJECT

 public:
  explicit THelpForm(QWidget* parent = nullptr);
};

// Creates the help window, shows it modally and frees it.
void ShowHelpForm(QWidget* parent);

}  // namespace app
