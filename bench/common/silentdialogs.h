/*
 * Answers each of the window's questions at once with no person involved: open and save dialogs
 * give an empty path, an input box keeps its offered text, confirmations are refused while closing
 * unsaved is allowed, and version notices are declined.
 */
#pragma once
// TSilentDialogs: nobody answers the window's questions during a benchmark;
// an error is only counted.

#include "app/formdialogs.h"

namespace bench {

class TSilentDialogs : public app::TFormDialogs {
 public:
  explicit TSilentDialogs(int* errors = nullptr) : fErrors(errors) {}
  QString ExecuteOpenDialog(QWidget*, const QString&) override { return {}; }
  QString InputBox(QWidget*, const QString&, const QString&, const QString& text) override {
    return text;
  }
  bool Confirm(QWidget*, const QString&) override { return false; }
  QString ExecuteSaveDialog(QWidget*, const QString&) override { return {}; }
  void ShowMessage(QWidget*, const QString&) override {}
  void ShowError(QWidget*, const QString&) override {
    if (fErrors) ++*fErrors;
  }
  bool AskCloseWithoutSaving(QWidget*, const QString&) override { return true; }
  void ShowHelp(QWidget*) override {}
  bool ShowNewVersion(QWidget*, const QString&, const QString&) override { return false; }
  void Beep() override {}

 private:
  // Not owned; when null, errors are dropped without counting.
  int* fErrors;
};

}  // namespace bench
