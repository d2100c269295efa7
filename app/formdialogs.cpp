/*
 * Implements the real dialogs behind TFormDialogs with Qt message boxes, file dialogs and an input
 * box, and passes the help window and new-version notice on to their own forms. Each method builds
 * its dialog, runs it modally and turns the user's answer into a return value: an empty string for
 * a cancelled file choice, the unchanged text for a cancelled input box, and booleans for
 * questions. Error and information boxes share one caption, and error text gets a closing full
 * stop through WithFullStop.
 */
#include "app/formdialogs.h"

#include "app/fHelp.h"
#include "app/fNewVersion.h"
#include "imageview/widget/filelistcolumns.h"
#include "imageview/widget/opendialog.h"
#include "support/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace app {

namespace {

const QString kCaption = QStringLiteral("Квенливар");

// The error box ends a message with a full stop after a final letter or digit.
QString WithFullStop(const QString& message) {
  // Only the last character counts: a message ending in a letter or digit gets a full stop, one
  // ending in "!", "." or ")" is left as it is, and an empty message stays empty.
  if (!message.isEmpty() && message.back().isLetterOrNumber()) return message + QLatin1Char('.');
  return message;
}

}  // namespace

QString TRealFormDialogs::ExecuteOpenDialog(QWidget* parent, const QString& folder) {
  return iv::ExecuteOpenDialog(parent, QStringLiteral("Схемы (*.chart)|*.chart"), folder);
}

std::unique_ptr<QInputDialog> MakeInputBox(QWidget* parent, const QString& caption,
                                           const QString& prompt, const QString& text) {
  auto dialog = std::make_unique<QInputDialog>(parent);
  dialog->setWindowTitle(caption);
  dialog->setLabelText(prompt);
  dialog->setInputMode(QInputDialog::TextInput);
  dialog->setTextValue(text);
  // The text is a chart's whole path: its edit is made wide enough to show
  // all of it, as far as the screen allows, instead of its beginning
  // scrolled out of sight.
  if (auto* edit = dialog->findChild<QLineEdit*>()) {
    const QFontMetrics metrics(edit->font());
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins inner = edit->textMargins() + edit->contentsMargins();
    // Two characters more than the text: room for the cursor after it.
    const int wanted = metrics.horizontalAdvance(text) + 2 * frame + inner.left() +
                       inner.right() + metrics.averageCharWidth() * 2;
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Capped at nine tenths of the available screen width, so a screen 1920 wide allows at most
    // 1728; with no screen found, the wanted width stands uncapped.
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    edit->setMinimumWidth(std::min(wanted, widest));
  }
  // The caller owns the dialog; InputBox runs it and destroys it on return.
  return dialog;
}

QString TRealFormDialogs::InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                   const QString& text) {
  const std::unique_ptr<QInputDialog> dialog = MakeInputBox(parent, caption, prompt, text);
  // Cancel, or closing the box, returns the text passed in, so the caller can't tell it from OK
  // with nothing edited.
  return dialog->exec() == QDialog::Accepted ? dialog->textValue() : text;
}

bool TRealFormDialogs::Confirm(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, vok::ConfirmationCaption(), text,
                               QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

QString TRealFormDialogs::ExecuteSaveDialog(QWidget* parent, const QString& fileName) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("*.chart (*.chart)"));
  // The dialog itself asks nothing when the chosen file already exists.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.selectFile(fileName);
  iv::FitFileListColumns(dialog);
  // Checked before constFirst, which must not be called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

void TRealFormDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, kCaption, text);
}

void TRealFormDialogs::ShowError(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, kCaption, WithFullStop(message));
}

// The message argument is not shown: the question is always the same fixed text, and No is the
// default button, so pressing Enter answers No.
bool TRealFormDialogs::AskCloseWithoutSaving(QWidget* parent, const QString&) {
  return QMessageBox::question(parent, kCaption, vok::CloseWithoutSavingQuestion(),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void TRealFormDialogs::ShowHelp(QWidget* parent) { ShowHelpForm(parent); }

bool TRealFormDialogs::ShowNewVersion(QWidget* parent, const QString& infoText, const QString& url) {
  return ShowNewVersionForm(parent, infoText, url);
}

void TRealFormDialogs::Beep() { QApplication::beep(); }

}  // namespace app
