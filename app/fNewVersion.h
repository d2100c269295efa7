#pragma once
// TNewVersionForm: the notice that a newer version is available.

#include "skin/weblabel.h"

#include <QDialog>
#include <QLabel>

class QCheckBox;
class QPushButton;

namespace app {

class TNewVersionForm : public QDialog {
  Q_OBJECT

 public:
  explicit TNewVersionForm(QWidget* parent = nullptr);

  QLabel* InfoLabel = nullptr;
  skin::TWebLabel* web1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* Button1 = nullptr;
};

// Shows the notice modally with the label text and the link's address;
// true when the check box was ticked when it closed.
bool ShowNewVersionForm(QWidget* parent, const QString& infoText, const QString& url);

}  // namespace app
