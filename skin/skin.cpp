/*
 * Sets the whole application's look in one call: registers the library's resources, switches to
 * the Fusion style when it exists, overrides the window, button, text and highlight colours, sets
 * the 11-pixel skin font and loads the style sheet from the resources.
 */
#include "skin/skin.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

// The resources of a static library are registered by name, outside any
// namespace.
static void InitSkinResources() { Q_INIT_RESOURCE(skin); }

namespace skin {

QFont SkinFont(int pixelSize) {
  QFont font;
  // The first candidate found among the installed families wins; when none is installed the font
  // keeps the default family and only the pixel size changes.
  const QStringList families = QFontDatabase::families();
  for (const QString& candidate : {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                                   QStringLiteral("Liberation Sans")}) {
    if (families.contains(candidate, Qt::CaseInsensitive)) {
      font.setFamily(candidate);
      break;
    }
  }
  font.setPixelSize(pixelSize);
  return font;
}

void ApplySkin(QApplication& application) {
  // The resources must be registered before the style sheet below is opened from them; otherwise
  // the open fails.
  InitSkinResources();
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) application.setStyle(fusion);
  QPalette palette = application.palette();
  const QColor buttonFace(0xF0, 0xF0, 0xF0);
  palette.setColor(QPalette::Window, buttonFace);
  palette.setColor(QPalette::Button, buttonFace);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(0x33, 0x99, 0xFF));
  application.setPalette(palette);
  application.setFont(SkinFont(11));
  QFile sheet(QStringLiteral(":/skin/skin.qss"));
  // When the sheet cannot be opened the application's style sheet is left as it was.
  if (sheet.open(QIODevice::ReadOnly)) application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

}  // namespace skin
