#include "app/fHelp.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "app/hotkeypicture.h"
#include "skin/textfit.h"

namespace app {

namespace {

constexpr QSize kClientSize(494, 448);
// The picture area is 3 pixels taller than the client area: its bottom rows
// are cut off.
constexpr QSize kImageSize(494, 451);

}  // namespace

THelpForm::THelpForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("HelpForm"));
  setWindowTitle(QStringLiteral("Подсказка"));
  setFixedSize(kClientSize);
  setModal(true);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(QRect(QPoint(0, 0), kImageSize));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ShowPicture();
  skin::FitTexts(*this);
}

void THelpForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (Image1->pixmap().devicePixelRatio() != devicePixelRatioF()) ShowPicture();
}

// The picture is scaled down proportionally into the image area and drawn
// at that size in device pixels, never drawn large and shrunk.
void THelpForm::ShowPicture() {
  const double scale = std::min(double(kImageSize.width()) / kHotKeyPictureSize.width(),
                                double(kImageSize.height()) / kHotKeyPictureSize.height());
  Image1->setPixmap(QPixmap::fromImage(RenderHotKeyPicture(scale, devicePixelRatioF())));
}

void ShowHelpForm(QWidget* parent) {
  THelpForm form(parent);
  form.exec();
}

}  // namespace app
