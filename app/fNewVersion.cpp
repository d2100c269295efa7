#include "app/fNewVersion.h"

#include "skin/skin.h"
#include "skin/textfit.h"
#include "support/messages.h"

#include <QCheckBox>
#include <QPushButton>

namespace app {

TNewVersionForm::TNewVersionForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("NewVersionForm"));
  setWindowTitle(vok::NewVersionCaption());
  setFixedSize(402, 135);
  setFont(skin::SkinFont(11));

  InfoLabel = new QLabel(this);
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  InfoLabel->setGeometry(8, 19, 386, 44);
  InfoLabel->setWordWrap(true);
  InfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The version text comes from the network: shown as it is, never as markup.
  InfoLabel->setTextFormat(Qt::PlainText);
  InfoLabel->setFont(skin::SkinFont(13));

  web1 = new skin::TWebLabel(vok::ProgramSiteLinkText(), this);
  web1->setGeometry(10, 78, 154, 13);

  CheckBox1 = new QCheckBox(vok::DoNotShowAgainText(), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(8, 97, 221, 19);

  Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(309, 102, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  // The designed widths fit Tahoma; another font gets the room it needs.
  skin::FitTexts(*this);

  setTabOrder(CheckBox1, Button1);
  Button1->setFocus();
}

bool ShowNewVersionForm(QWidget* parent, const QString& infoText, const QString& url) {
  TNewVersionForm form(parent);
  form.InfoLabel->setText(infoText);
  form.web1->SetUrl(url);
  // However the notice is closed, only the check box counts.
  form.exec();
  return form.CheckBox1->isChecked();
}

}  // namespace app
