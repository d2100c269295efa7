#include "app/fHelp.h"

#include "skin/textfit.h"

#include <QLabel>
#include <QPixmap>

// The resources of a static library are registered by name, outside any
// namespace.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace app {

namespace {

constexpr QSize kClientSize(494, 448);
// The picture area is 3 pixels taller than the client area: its bottom rows
// are cut off.
constexpr QSize kImageSize(494, 451);

}  // namespace

QPixmap HotKeyPicture() {
  InitHelpResources();
  return QPixmap(QStringLiteral(":/help/hotkeys.png"));
}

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
  Image1->setPixmap(
      HotKeyPicture().scaled(kImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  skin::FitTexts(*this);
}

void ShowHelpForm(QWidget* parent) {
  THelpForm form(parent);
  form.exec();
}

}  // namespace app
