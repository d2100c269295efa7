#pragma once
// Shared pieces of the window's tests: dialogs answered in advance, and a
// fixture that gives every test its own program folder (settings file,
// default chart) and a fresh main window.

#include "app/fMain.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

namespace apptest {

// The display settings a view state carries, zoom and offsets aside: what
// decides how the band behaves and looks.
struct ViewOptions {
  iv::TIVHAlign horizAlignment;
  iv::TIVVAlign vertAlignment;
  iv::TResampleFilter zoomFilter;
  iv::TIVBackgroundStyle backgroundStyle;
  bool displayGrid, autoFit, autoStretch, autoShrink;
  iv::TIVSelectionOptions selectionOptions;
  iv::TIVMouseInteractItems mouseInteract;
  bool scrollBarsAlwaysVisible, enableAlphaChannel;
  iv::TScrollStyle scrollBars;
  bool operator==(const ViewOptions&) const = default;
};
ViewOptions OptionsOf(const iv::TImageView& view);
void PrintTo(const ViewOptions& options, std::ostream* out);

// Checks that what the help window's picture draws (anything not white)
// keeps about the same room, in logical pixels, from each of the window's
// client edges.
void ExpectEvenHelpPictureMargins(const QWidget& help, const QPixmap& shown);

// Answers queued by the test; every question asked is recorded.
class FakeDialogs : public app::TFormDialogs {
 public:
  std::deque<QString> openAnswers;      // ExecuteOpenDialog results
  std::deque<QString> inputAnswers;     // InputBox results (empty deque: the proposal)
  std::deque<bool> confirmAnswers;      // Confirm results (empty deque: true)
  std::deque<QString> saveAnswers;      // ExecuteSaveDialog results
  std::deque<bool> closeAnswers;        // AskCloseWithoutSaving (empty deque: false)
  std::function<void()> whileAskedToClose;  // runs inside AskCloseWithoutSaving when set
  bool newVersionTicks = false;         // what ShowNewVersion reports

  QStringList log;  // "open", "input:<caption>|<prompt>|<text>", "confirm:<text>", ...
  QStringList messages;
  QStringList errors;
  QStringList saveProposals;
  QStringList openFolders;  // the folder each open dialog starts in
  QStringList newVersionTexts;
  QStringList newVersionUrls;
  int beeps = 0;
  int helpShown = 0;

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

// A program folder of its own (the settings file and default.chart live
// there) and a main window built in it, 734 x 410 pixels, not yet shown.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the window (FormCreate runs); called by SetUp.
  void CreateForm();
  // Path of a file in the program folder.
  QString ProgramFile(const QString& name) const;
  // The settings file's text.
  QString IniText() const;
  // A picture file written into the program folder.
  QString WritePicture(const QString& name, const QImage& image) const;
  // Puts a white w x h picture into the view, nothing selected, and gives
  // the view the outer size outerW x outerH.
  void SetPicture(int w, int h, int outerW = 734, int outerH = 314);
  // A w x h 24-bit chart-like picture: white ground and grid lines.
  static QImage ChartImage(int w, int h);

  QTemporaryDir programDir;
  QByteArray savedPath;
  FakeDialogs* dialogs = nullptr;  // owned by the form
  std::unique_ptr<app::TMainForm> form;
};

}  // namespace apptest
