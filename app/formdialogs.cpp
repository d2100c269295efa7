#include "app/formdialogs.h"

#include "app/fHelp.h"
#include "app/fNewVersion.h"
#include "imageview/widget/opendialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace app {

namespace {

const QString kCaption = QStringLiteral("Квенливар");

// The error box ends a message with a full stop after a final letter or digit.
QString WithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back().isLetterOrNumber()) return message + QLatin1Char('.');
  return message;
}

}  // namespace

QString TRealFormDialogs::ExecuteOpenDialog(QWidget* parent) {
  return iv::ExecuteOpenDialog(parent, QStringLiteral("Схемы (*.chart)|*.chart"));
}

QString TRealFormDialogs::InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                   const QString& text) {
  bool ok = false;
  const QString result =
      QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
  return ok ? result : text;
}

bool TRealFormDialogs::Confirm(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, QStringLiteral("Подтверждение"), text,
                               QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

QString TRealFormDialogs::ExecuteSaveDialog(QWidget* parent, const QString& fileName) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("*.chart (*.chart)"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

void TRealFormDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, kCaption, text);
}

void TRealFormDialogs::ShowError(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, kCaption, WithFullStop(message));
}

bool TRealFormDialogs::AskCloseWithoutSaving(QWidget* parent, const QString&) {
  return QMessageBox::question(parent, kCaption,
                               QStringLiteral("Схему не удалось сохранить. Закрыть программу без "
                                              "сохранения?"),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void TRealFormDialogs::ShowHelp(QWidget* parent) { ShowHelpForm(parent); }

bool TRealFormDialogs::ShowNewVersion(QWidget* parent, const QString& infoText, const QString& url) {
  return ShowNewVersionForm(parent, infoText, url);
}

void TRealFormDialogs::Beep() { QApplication::beep(); }

}  // namespace app
