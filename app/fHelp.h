#pragma once
// THelpForm: the help window with the hot-key picture.

#include <QDialog>

class QLabel;

namespace app {

class THelpForm : public QDialog {
  Q_OBJECT

 public:
  explicit THelpForm(QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Draws the picture for the screen the window is on.
  void ShowPicture();
};

// Creates the help window, shows it modally, centred over `parent`, and
// frees it.
void ShowHelpForm(QWidget* parent);

}  // namespace app
