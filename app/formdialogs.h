#pragma once
// TFormDialogs: every question and message the main window puts to the user,
// behind one interface, so the window's commands can be driven by tests with
// the answers given in advance. TRealFormDialogs shows the real dialogs.

#include <QString>

#include <memory>

class QInputDialog;
class QWidget;

namespace app {

class TFormDialogs {
 public:
  virtual ~TFormDialogs() = default;

  // The open dialog with picture preview, started in `folder`; the chosen
  // file, or empty.
  virtual QString ExecuteOpenDialog(QWidget* parent, const QString& folder) = 0;
  // Input box: the edited text on OK, `text` unchanged on Cancel.
  virtual QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                           const QString& text) = 0;
  // OK / Cancel confirmation with a question icon; true for OK.
  virtual bool Confirm(QWidget* parent, const QString& text) = 0;
  // The save dialog (filter "*.chart"), preset to `fileName`; the chosen
  // name, or empty on Cancel.
  virtual QString ExecuteSaveDialog(QWidget* parent, const QString& fileName) = 0;
  // A modal message box with one OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The error box: the message, the caption "Квенливар", the error icon.
  virtual void ShowError(QWidget* parent, const QString& message) = 0;
  // After a failed write at close: true when the user wants to close anyway.
  virtual bool AskCloseWithoutSaving(QWidget* parent, const QString& message) = 0;
  // The help window, modal.
  virtual void ShowHelp(QWidget* parent) = 0;
  // The new-version notice, modal; true when its check box was ticked.
  virtual bool ShowNewVersion(QWidget* parent, const QString& infoText, const QString& url) = 0;
  // The system's default beep.
  virtual void Beep() = 0;
};

// The input box that TRealFormDialogs::InputBox shows, not yet shown.
std::unique_ptr<QInputDialog> MakeInputBox(QWidget* parent, const QString& caption,
                                           const QString& prompt, const QString& text);

class TRealFormDialogs : public TFormDialogs {
 public:
  QString ExecuteOpenDialog(QWidget* parent, const QString& folder) override;
  QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                   const QString& text) override;
  bool Confirm(QWidget* parent, const QString& text) override;
  QString ExecuteSaveDialog(QWidget* parent, const QString& fileName) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& message) override;
  bool AskCloseWithoutSaving(QWidget* parent, const QString& message) override;
  void ShowHelp(QWidget* parent) override;
  bool ShowNewVersion(QWidget* parent, const QString& infoText, const QString& url) override;
  void Beep() override;
};

}  // namespace app
