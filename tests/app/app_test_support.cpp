/*
 * Helpers for the main window's tests. FakeDialogs stands in for every dialog the form asks
 * through TFormDialogs: each call adds an entry to log, keeps its arguments where a test may check
 * them, and answers from a queue the test filled in advance, or with a fixed fallback once the
 * queue is empty. MainFormTest points the program's path into a temporary folder, so the settings
 * file and other program files land there. It then builds a fresh main window that owns its
 * FakeDialogs. Further helpers fill the view with a picture and check the help picture's margins.
 */
#include "app_test_support.h"
#include "tests/common/qtapplication.h"

#include "support/vok_ini.h"
#include "support/vok_tools.h"

#include <QFile>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace apptest {

namespace {

// Takes the front answer out of the queue; once the queue is empty, every call gets the fallback.
template <typename T>
T Next(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = queue.front();
  queue.pop_front();
  return value;
}

}  // namespace

void ExpectEvenHelpPictureMargins(const QWidget& help, const QPixmap& shown) {
  // Converting to RGB32 gives one 32-bit QRgb per pixel, so each scan line can be read as an array
  // of QRgb.
  const QImage image = shown.toImage().convertToFormat(QImage::Format_RGB32);
  const double ratio = shown.devicePixelRatio();
  // Only the part the window covers, in device pixels, is scanned. With ratio 2 and a
  // 300-pixel-high window, at most 600 rows are read.
  const int rows = std::min(image.height(), qRound(help.height() * ratio));
  const int columns = std::min(image.width(), qRound(help.width() * ratio));
  QRect drawn;
  for (int y = 0; y < rows; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // A pixel counts as drawn when its colour bits (alpha masked off) are not pure white; drawn
    // grows to the bounding box of all such pixels.
    for (int x = 0; x < columns; ++x)
      if ((line[x] & 0xFFFFFF) != 0xFFFFFF) drawn |= QRect(x, y, 1, 1);
  }
  const auto logical = [ratio](int devicePixels) { return qRound(devicePixels / ratio); };
  // QRect::right and bottom are inclusive, hence the +1 before converting to logical pixels. With
  // ratio 2 and drawn.right 559, right+1 = 560 gives 280, so a 300-wide window leaves a right
  // margin of 20.
  const QMargins margins(logical(drawn.left()), logical(drawn.top()),
                         help.width() - logical(drawn.right() + 1),
                         help.height() - logical(drawn.bottom() + 1));
  // When nothing is drawn, the empty QRect's left is 0, so this check fails.
  EXPECT_GE(margins.left(), 16);
  for (const int margin : {margins.top(), margins.right(), margins.bottom()})
    EXPECT_NEAR(margin, margins.left(), 3)
        << "left, top, right, bottom: " << margins.left() << ", " << margins.top() << ", "
        << margins.right() << ", " << margins.bottom();
}

QString FakeDialogs::ExecuteOpenDialog(QWidget*, const QString& folder) {
  log << QStringLiteral("open");
  openFolders << folder;
  return Next(openAnswers, QString());
}

QString FakeDialogs::InputBox(QWidget*, const QString& caption, const QString& prompt,
                              const QString& text) {
  log << QStringLiteral("input:%1|%2|%3").arg(caption, prompt, text);
  return Next(inputAnswers, text);
}

bool FakeDialogs::Confirm(QWidget*, const QString& text) {
  log << QStringLiteral("confirm:") + text;
  return Next(confirmAnswers, true);
}

QString FakeDialogs::ExecuteSaveDialog(QWidget*, const QString& fileName) {
  log << QStringLiteral("save:") + fileName;
  saveProposals << fileName;
  return Next(saveAnswers, QString());
}

void FakeDialogs::ShowMessage(QWidget*, const QString& text) {
  log << QStringLiteral("message");
  messages << text;
}

void FakeDialogs::ShowError(QWidget*, const QString& message) {
  log << QStringLiteral("error:") + message;
  errors << message;
}

bool FakeDialogs::AskCloseWithoutSaving(QWidget*, const QString& message) {
  log << QStringLiteral("ask-close:") + message;
  // The hook runs while the question is still open, before the answer is taken, so a test can act
  // in the middle of it.
  if (whileAskedToClose) whileAskedToClose();
  return Next(closeAnswers, false);
}

void FakeDialogs::ShowHelp(QWidget*) {
  log << QStringLiteral("help");
  ++helpShown;
}

bool FakeDialogs::ShowNewVersion(QWidget*, const QString& infoText, const QString& url) {
  log << QStringLiteral("new-version");
  newVersionTexts << infoText;
  newVersionUrls << url;
  return newVersionTicks;
}

void FakeDialogs::Beep() {
  log << QStringLiteral("beep");
  ++beeps;
}

ViewOptions OptionsOf(const iv::TImageView& view) {
  // These values must follow ViewOptions' member order, because the struct is filled by aggregate
  // initialisation.
  return {view.ImageHorizAlignment(),
          view.ImageVertAlignment(),
          view.ZoomFilter(),
          view.BackgroundStyle(),
          view.DisplayGrid(),
          view.AutoFit(),
          view.AutoStretch(),
          view.AutoShrink(),
          view.SelectionOptions(),
          view.MouseInteract(),
          view.ScrollBarsAlwaysVisible(),
          view.EnableAlphaChannel(),
          view.ScrollBars()};
}

// googletest calls this to print ViewOptions in failure messages. The three fit flags are printed
// one after another with no separator.
void PrintTo(const ViewOptions& o, std::ostream* out) {
  *out << "{align " << int(o.horizAlignment) << '/' << int(o.vertAlignment) << ", filter "
       << int(o.zoomFilter) << ", background " << int(o.backgroundStyle) << ", grid "
       << o.displayGrid << ", fit " << o.autoFit << o.autoStretch << o.autoShrink
       << ", selection options " << o.selectionOptions << ", mouse " << o.mouseInteract
       << ", scroll bars " << o.scrollBarsAlwaysVisible << '/' << int(o.scrollBars) << ", alpha "
       << o.enableAlphaChannel << '}';
}

void MainFormTest::SetUp() {
  qvtest::EnsureApplication();
  ASSERT_TRUE(programDir.isValid());
  // The program file has no extension, so IniFileName gives "quenlivar.ini" inside the temporary
  // folder.
  vok::OverrideProgramFilePath(programDir.filePath(QStringLiteral("quenlivar")));
  // The file-type registration writes into these folders.
  qputenv("XDG_DATA_HOME", programDir.filePath(QStringLiteral("xdg-data")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", programDir.filePath(QStringLiteral("xdg-config")).toLocal8Bit());
  // No desktop cache tools: nothing keeps running in the folder after the test.
  savedPath = qgetenv("PATH");
  // The old PATH is saved first so that TearDown can put it back.
  qputenv("PATH", QByteArray());
  CreateForm();
}

void MainFormTest::TearDown() {
  // The window, and the FakeDialogs it owns, is destroyed while the path override still points at
  // the temporary folder.
  form.reset();
  vok::OverrideProgramFilePath(QString());
  qputenv("PATH", savedPath);
}

void MainFormTest::CreateForm() {
  auto fake = std::make_unique<FakeDialogs>();
  // The raw pointer is taken before ownership moves into the form; it stays valid as long as form
  // does.
  dialogs = fake.get();
  form = std::make_unique<app::TMainForm>(std::move(fake));
  // The update check runs only where a test starts it.
  form->Timer1->stop();
  form->resize(734, 410);
}

QString MainFormTest::ProgramFile(const QString& name) const { return programDir.filePath(name); }

QString MainFormTest::IniText() const {
  QFile file(vok::IniFileName());
  // A missing or unreadable settings file reads as empty text.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QString MainFormTest::WritePicture(const QString& name, const QImage& image) const {
  const QString path = ProgramFile(name);
  // QImage picks the file format from the name's suffix. The path is returned whether or not the
  // save worked.
  image.save(path);
  return path;
}

void MainFormTest::SetPicture(int w, int h, int outerW, int outerH) {
  iv::TImageView& view = form->View();
  // ResetState is called first so no earlier selection or state carries over into the new picture.
  view.ResetState();
  ASSERT_TRUE(view.IVBitmap()->Allocate(w, h, iv::TIVPixelFormat::iv24RGB));
  view.IVBitmap()->Fill(qRgb(255, 255, 255));
  view.Update();
  view.SetBounds(outerW, outerH);
}

QImage MainFormTest::ChartImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QColor(40, 40, 40));
  // Lines are drawn every 10 pixels starting at 0, in both directions, across the whole picture.
  for (int x = 0; x < w; x += 10) painter.drawLine(x, 0, x, h - 1);
  for (int y = 0; y < h; y += 10) painter.drawLine(0, y, w - 1, y);
  return image;
}

}  // namespace apptest
