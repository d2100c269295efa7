#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in the
// user's language, from the translations installed with Qt.

#include <QLocale>

class QCoreApplication;

namespace app {

// Loads Qt's translation for `locale` (qtbase_<language>.qm from Qt's
// translations folder) and installs it in the application, which owns it.
// False when no translation is installed for that locale; the texts then
// stay in English.
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace app
