#pragma once
// THelpForm: the help window with the hot-key picture.

#include <QDialog>
#include <QPixmap>

class QLabel;

namespace app {

class THelpForm : public QDialog {
  Q_OBJECT

 public:
  explicit THelpForm(QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;
};

// The hot-key picture as stored, 767 x 701 pixels.
QPixmap HotKeyPicture();

// Creates the help window, shows it modally, centred over `parent`, and
// frees it.
void ShowHelpForm(QWidget* parent);

}  // namespace app
