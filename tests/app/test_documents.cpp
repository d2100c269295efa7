// The document commands: open, paste and save as, with the dialogs answered
// in advance.
#include "app_test_support.h"
#include "tests/common/specialfiles.h"
#include "tests/common/filebytes.h"

#include "support/errors.h"
#include "skin/titlebar.h"

#include <QAction>
#include <QToolButton>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>

#include <functional>
#include <optional>

namespace {

using apptest::MainFormTest;
using qvtest::ReadBytes;
using qvtest::WriteBytes;

// Fixture helpers over the shared window `form` and the scripted `dialogs`: answers pushed before
// a command are what its dialogs return, and `dialogs->log` records each dialog the command
// showed, so a test can check both the outcome and which questions were asked.
class DocumentsTest : public MainFormTest {
 protected:
  QString Title() const { return form->TitleBar1->Items(app::TMainForm::kTitleItem).Caption(); }
  QString DefaultChart() const { return form->GetDefaultChartFileName(); }
  // The log entry the chart-name prompt leaves: its caption and its question joined by '|', then
  // the name it proposed, so tests can check the proposal as well as that the prompt appeared.
  QString InputLog(const QString& proposal) const {
    return QStringLiteral("input:Имя файла схемы|Где сохранить схему|") + proposal;
  }
  // A picture opened as a new chart; its chart is `chart`.
  void OpenPictureAsChart(const QString& chart) {
    // The open dialog returns a freshly written 300x200 picture and the name prompt returns
    // `chart`; one OpenActionExecute uses both answers.
    dialogs->openAnswers.push_back(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
    dialogs->inputAnswers.push_back(chart);
    form->OpenActionExecute();
  }
  // The selected rectangle is the chart's row band; the tests below read its y and height as the
  // band's place in the picture.
  iv::TIVBox Band() const { return form->View().SelectedRect(); }
  const skin::TTitleBarItem& Item(int index) const { return form->TitleBar1->Items(index); }
  // A copy of a chart written by the window, cut short so that it cannot be
  // read.
  QString WriteDamagedChart(const QString& name) {
    // The window itself writes a good chart first, so the damaged copy has a real chart's start
    // and fails only because its last 300 bytes are gone.
    form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
    const QString good = ProgramFile(QStringLiteral("good.chart"));
    form->FFilename = good;
    form->SaveChartState();
    const QString chart = ProgramFile(name);
    EXPECT_TRUE(WriteBytes(chart, ReadBytes(good).chopped(300)));
    return chart;
  }
};

// Loading a picture resets what belonged to the previous chart. For a 500x400 picture the band
// lies at the bottom: y 366 plus height 33 is 399, the last row.
TEST_F(DocumentsTest, LoadPictureStartsANewChart) {
  // Values differing from a fresh chart's, so that the resets to -1 and to 100 % can be seen.
  form->FFirstRowY = 7;
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(500, 400));
  form->View().SetZoom(300);
  form->LoadPicture(picture);
  EXPECT_EQ(form->View().IVBitmap()->Width(), 500);
  EXPECT_EQ(Band(), (iv::TIVBox{0, 366, 499, 33}));
  EXPECT_EQ(form->FFirstRowY, -1);
  EXPECT_DOUBLE_EQ(form->View().ZoomX(), 100.0);
  // With no first row chosen the row item of the title bar is hidden.
  EXPECT_FALSE(form->TitleBar1->Items(app::TMainForm::kRowItem).Visible());
  // Names and title are the callers' business.
  EXPECT_EQ(form->FFilename, DefaultChart());
  // LoadPicture sets neither the chart's name nor the picture's name; OpenActionExecute and the
  // paste do that.
  EXPECT_TRUE(form->FLastPictureFilename.isEmpty());
}

// The view keeps the 300-wide picture, its band and the first row 100 when the new file cannot be
// read.
TEST_F(DocumentsTest, LoadPictureOfAMissingFileChangesNothing) {
  form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
  form->FFirstRowY = 100;
  const iv::TIVBox band = Band();
  form->LoadPicture(ProgramFile(QStringLiteral("gone.png")));
  EXPECT_EQ(form->View().IVBitmap()->Width(), 300);
  EXPECT_EQ(Band(), band);
  EXPECT_EQ(form->FFirstRowY, 100);
}

// No open answer is queued, so the dialog is cancelled: only the open dialog is logged and the
// default chart is not written, because the write comes only after a file is chosen.
TEST_F(DocumentsTest, CancelledOpenWritesAndChangesNothing) {
  form->OpenActionExecute();
  EXPECT_EQ(dialogs->log, QStringList{QStringLiteral("open")});
  EXPECT_FALSE(QFile::exists(DefaultChart()));
  EXPECT_EQ(form->FFilename, DefaultChart());
}

// The prompt proposes the picture's name with the chart extension; a cancelled, cleared or blank
// answer keeps that proposal, and only a typed name replaces it.
TEST_F(DocumentsTest, OpenPictureAsksWhereItsChartGoes) {
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200));
  const QString proposal = ProgramFile(QStringLiteral("owl.chart"));
  const QString typed = ProgramFile(QStringLiteral("mine.chart"));
  const struct {
    const char* what;
    std::optional<QString> answer;  // none: Cancel
    QString chart;
  } cases[] = {
      {"cancel", std::nullopt, proposal},
      {"edited", typed, typed},
      {"cleared", QString(), proposal},
      {"blank", QStringLiteral("  "), proposal},
  };
  for (const auto& c : cases) {
    CreateForm();
    form->FFirstRowY = 5;
    dialogs->openAnswers.push_back(picture);
    // With no input answer queued the name prompt is cancelled.
    if (c.answer) dialogs->inputAnswers.push_back(*c.answer);
    form->OpenActionExecute();
    ASSERT_EQ(dialogs->log, (QStringList{QStringLiteral("open"), InputLog(proposal)})) << c.what;
    EXPECT_TRUE(QFile::exists(DefaultChart())) << c.what;  // the chart left was written first
    EXPECT_EQ(form->FFilename, c.chart) << c.what;
    EXPECT_EQ(form->FLastPictureFilename, picture) << c.what;
    EXPECT_EQ(form->FFirstRowY, -1) << c.what;
    EXPECT_EQ(form->View().IVBitmap()->Height(), 200) << c.what;
    // The title shows the chart file's name, not the picture's, followed by the program's caption.
    EXPECT_EQ(Title(), QFileInfo(c.chart).fileName() + QStringLiteral(" : Квенливар, 1.3"));
    EXPECT_FALSE(QFile::exists(c.chart)) << c.what;  // written at the next chart write only
  }
}

// The loader chooses its reader by the extension: a picture without one is
// a kind it does not read, told before its chart's name is asked.
TEST_F(DocumentsTest, PictureWithoutExtensionIsToldAsAKindNotRead) {
  // The renamed file is still a PNG by content; only its missing extension makes the loader refuse
  // it.
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(40, 40));
  const QString bare = ProgramFile(QStringLiteral("owl"));
  ASSERT_TRUE(QFile::rename(picture, bare));
  dialogs->openAnswers.push_back(bare);
  form->OpenActionExecute();
  // Two dialogs only, the open and the error: no chart name is asked for a picture that cannot be
  // read.
  EXPECT_EQ(dialogs->log.size(), 2) << qPrintable(dialogs->log.join(u'\n'));
  EXPECT_EQ(dialogs->errors,
            QStringList{QStringLiteral("Не удаётся открыть изображение «%1». Файлы этого вида "
                                       "программа не читает.")
                            .arg(bare)});
  EXPECT_EQ(form->FFilename, DefaultChart());
}

// A second open of the same picture with the same chart name does not read the existing chart
// back: first row, band and zoom return to a fresh chart's values.
TEST_F(DocumentsTest, PictureWhoseChartExistsStartsAFreshChart) {
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  OpenPictureAsChart(chart);
  form->View().Select(0, 10, 200, 50);
  form->FFirstRowY = 50;
  form->View().SetZoom(200);
  form->SaveChartState();
  const QByteArray saved = ReadBytes(chart);

  OpenPictureAsChart(chart);
  EXPECT_EQ(form->FFirstRowY, -1);
  // 166 plus 33 is 199, the last row of the 200-high picture.
  EXPECT_EQ(Band(), (iv::TIVBox{0, 166, 299, 33}));
  EXPECT_DOUBLE_EQ(form->View().ZoomX(), 100.0);
  EXPECT_EQ(ReadBytes(chart), saved);  // the open wrote the chart once more, unchanged
}

// Both names are written first; on a filesystem that tells case they are two files, each read back
// in a fresh window.
TEST_F(DocumentsTest, OpenChartReadsItWithoutAskingInAnyLetterCase) {
  form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
  form->FFirstRowY = 120;
  for (const QString& name : {QStringLiteral("owl.chart"), QStringLiteral("OWL.CHART")}) {
    const QString chart = ProgramFile(name);
    form->FFilename = chart;
    form->SaveChartState();
  }
  for (const QString& name : {QStringLiteral("owl.chart"), QStringLiteral("OWL.CHART")}) {
    const QString chart = ProgramFile(name);
    CreateForm();
    dialogs->openAnswers.push_back(chart);
    form->OpenActionExecute();
    // A chart opens without the chart-name prompt, whatever the case of its extension.
    EXPECT_EQ(dialogs->log, QStringList{QStringLiteral("open")}) << qPrintable(name);
    EXPECT_EQ(form->FFilename, chart);
    EXPECT_EQ(form->FFirstRowY, 120) << qPrintable(name);
    EXPECT_EQ(form->View().IVBitmap()->Width(), 300) << qPrintable(name);
    EXPECT_EQ(Title(), name + QStringLiteral(" : Квенливар, 1.3"));
  }
}

// A picture that is missing is reported with the system's text for ENOENT; the chart, its picture
// name and the view stay as they were.
TEST_F(DocumentsTest, OpenOfAMissingPictureIsToldAndKeepsTheChart) {
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  OpenPictureAsChart(chart);
  const QString picture = form->FLastPictureFilename;
  const QString missing = ProgramFile(QStringLiteral("gone.png"));
  dialogs->openAnswers.push_back(missing);
  form->OpenActionExecute();
  EXPECT_EQ(dialogs->errors,
            QStringList{QStringLiteral("Не удаётся открыть изображение «%1». %2")
                            .arg(missing, vok::SystemErrorText(ENOENT))});
  EXPECT_EQ(form->FFilename, chart);
  EXPECT_EQ(form->FLastPictureFilename, picture);
  EXPECT_EQ(form->View().IVBitmap()->Width(), 300);
  EXPECT_EQ(Title(), QStringLiteral("owl.chart : Квенливар, 1.3"));
  // The next write still goes to the kept chart; no chart named after the missing picture appears.
  form->SaveChartState();
  EXPECT_FALSE(QFile::exists(ProgramFile(QStringLiteral("gone.chart"))));
}

// Text on the clipboard is not a picture: the paste only beeps and writes no chart.
TEST_F(DocumentsTest, PasteWithoutAPictureOnlyBeeps) {
  QGuiApplication::clipboard()->setText(QStringLiteral("text only"));
  form->ActionPasteExecute();
  EXPECT_EQ(dialogs->log, QStringList{QStringLiteral("beep")});
  EXPECT_FALSE(QFile::exists(DefaultChart()));
}

TEST_F(DocumentsTest, RefusedPasteChangesNothing) {
  QGuiApplication::clipboard()->setImage(ChartImage(60, 50));
  // The confirmation that the current chart will be lost is answered No, so the view stays empty
  // and nothing is written.
  dialogs->confirmAnswers.push_back(false);
  form->ActionPasteExecute();
  EXPECT_EQ(dialogs->log,
            QStringList{QStringLiteral("confirm:Текущая схема будет потеряна. Продолжить?")});
  EXPECT_FALSE(QFile::exists(DefaultChart()));
  EXPECT_TRUE(form->View().IsEmpty());
}

// The paste converts each clipboard format to the view's pixel formats: both one-bit orders to
// iv1g, ARGB32 to iv32RGB, and RGB32 and RGB888 to iv24RGB.
TEST_F(DocumentsTest, ConfirmedPasteStartsAChartInTheDefaultFile) {
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  OpenPictureAsChart(chart);
  form->FFirstRowY = 100;
  struct Case {
    QImage::Format format;
    iv::TIVPixelFormat expected;
  };
  const Case cases[] = {
      {QImage::Format_Mono, iv::TIVPixelFormat::iv1g},
      {QImage::Format_MonoLSB, iv::TIVPixelFormat::iv1g},
      {QImage::Format_ARGB32, iv::TIVPixelFormat::iv32RGB},
      {QImage::Format_RGB32, iv::TIVPixelFormat::iv24RGB},
      {QImage::Format_RGB888, iv::TIVPixelFormat::iv24RGB},
  };
  for (const Case& c : cases) {
    QGuiApplication::clipboard()->setImage(ChartImage(320, 900).convertToFormat(c.format));
    form->ActionPasteExecute();
    const iv::TImageView& view = form->View();
    EXPECT_EQ(view.IVBitmap()->PixelFormat(), c.expected) << c.format;
    EXPECT_EQ(view.IVBitmap()->Width(), 320);
    EXPECT_EQ(view.IVBitmap()->Height(), 900);
    // Band at the bottom of the 900-high picture: 866 plus 33 is 899.
    EXPECT_EQ(Band(), (iv::TIVBox{0, 866, 319, 33}));
    EXPECT_EQ(form->FFirstRowY, -1);
    EXPECT_FALSE(form->TitleBar1->Items(app::TMainForm::kRowItem).Visible());
    // The 900-high picture is taller than the view, so fitting it zooms below 100 %.
    EXPECT_LT(view.ZoomY(), 100.0);  // fitted to the height
    EXPECT_LE(view.ZoomedHeight(), view.ClientHeight());
    // A pasted picture has no file; its picture name is "clipboard", which save-as turns into its
    // proposal.
    EXPECT_EQ(form->FLastPictureFilename, QStringLiteral("clipboard"));
    EXPECT_EQ(form->FFilename, DefaultChart());
    EXPECT_TRUE(Title().startsWith(QStringLiteral("default.chart : ")));
  }
  // The chart that was left had its own file and was written there.
  EXPECT_TRUE(QFile::exists(chart));
  // The file starts with the chart signature that the tests also check after save-as.
  EXPECT_TRUE(ReadBytes(chart).startsWith("QUENLIVARSTATE"));
}

// The open dialog starts in the folder where the last open or save-as of
// the run chose its file; before any, in the current chart's folder.
TEST_F(DocumentsTest, OpenDialogStartsWhereTheLastOpenOrSaveAsChose) {
  // The picture, the chosen chart and the save-as copy sit in three separate folders, so each
  // step's folder can be told apart in the dialog's start folders.
  const QDir program(programDir.path());
  for (const char* folder : {"pictures", "charts", "copies"})
    ASSERT_TRUE(program.mkpath(QString::fromLatin1(folder)));
  const QString picture = WritePicture(QStringLiteral("pictures/owl.png"), ChartImage(300, 200));

  form->OpenActionExecute();  // cancelled
  dialogs->openAnswers.push_back(picture);
  dialogs->inputAnswers.push_back(ProgramFile(QStringLiteral("charts/owl.chart")));
  form->OpenActionExecute();
  form->OpenActionExecute();  // cancelled
  dialogs->saveAnswers.push_back(ProgramFile(QStringLiteral("copies/owl.chart")));
  form->ActionSaveAsExecute();
  form->OpenActionExecute();  // cancelled
  QGuiApplication::clipboard()->setImage(ChartImage(60, 50));
  form->ActionPasteExecute();  // the chart is the default chart again
  form->OpenActionExecute();   // cancelled
  // One entry per open dialog shown: the program folder (the default chart's) twice, since a
  // cancelled open leaves it; pictures after the picture was chosen; copies after the save-as;
  // copies again, as the paste chose no file.
  const QStringList expected = {
      programDir.path(), programDir.path(), ProgramFile(QStringLiteral("pictures")),
      ProgramFile(QStringLiteral("copies")), ProgramFile(QStringLiteral("copies"))};
  // Compared as joined strings, so a failure prints both lists whole.
  EXPECT_EQ(dialogs->openFolders.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

  // A chart named at start: its folder.
  CreateForm();
  // A chart named at start replaces what the previous window's dialogs recorded; the only dialog
  // recorded is the one opened here.
  form->FormShow(ProgramFile(QStringLiteral("copies/owl.chart")));
  form->OpenActionExecute();
  EXPECT_EQ(dialogs->openFolders.join(u'\n').toStdString(),
            ProgramFile(QStringLiteral("copies")).toStdString());
}

// Save-as proposes the chart's own name if it has one; otherwise the picture's name with its
// extension replaced by the chart extension. An empty picture name leaves the extension alone,
// ".chart".
TEST_F(DocumentsTest, SaveAsProposesTheChartOrThePictureName) {
  const struct {
    QString chart;  // empty: the default chart
    QString picture;
    QString proposal;
  } cases[] = {
      {QString(), QStringLiteral("clipboard"), QStringLiteral("clipboard.chart")},
      {QString(), QString(), QStringLiteral(".chart")},
      {QString(), QStringLiteral("/charts/owl.png"), QStringLiteral("/charts/owl.chart")},
      {QStringLiteral("/charts/owl.chart"), QStringLiteral("/pics/x.png"),
       QStringLiteral("/charts/owl.chart")},
  };
  for (const auto& c : cases) {
    CreateForm();
    if (!c.chart.isEmpty()) form->FFilename = c.chart;
    form->FLastPictureFilename = c.picture;
    const QString before = form->FFilename;
    // No save answer is queued, so the dialog is cancelled and nothing changes.
    form->ActionSaveAsExecute();  // cancelled
    EXPECT_EQ(dialogs->saveProposals, QStringList{c.proposal});
    EXPECT_EQ(form->FFilename, before);
    EXPECT_FALSE(QFile::exists(DefaultChart()));
  }
}

// Each save-as writes a full chart to the chosen name, even one with another extension such as
// .bin, and switches the window to it; the chart it left keeps its bytes.
TEST_F(DocumentsTest, SaveAsWritesTheNewFileAndLeavesTheOldOne) {
  const QString owl = ProgramFile(QStringLiteral("owl.chart"));
  OpenPictureAsChart(owl);
  form->SaveChartState();
  const QByteArray before = ReadBytes(owl);
  form->FFirstRowY = 150;
  const QString copy = ProgramFile(QStringLiteral("copy.chart"));
  const QString other = ProgramFile(QStringLiteral("copy.bin"));
  for (const QString& target : {copy, other}) {
    dialogs->saveAnswers.push_back(target);
    form->ActionSaveAsExecute();
    EXPECT_EQ(form->FFilename, target);
    EXPECT_EQ(Title(), QFileInfo(target).fileName() + QStringLiteral(" : Квенливар, 1.3"));
    EXPECT_TRUE(ReadBytes(target).startsWith("QUENLIVARSTATE"));
  }
  EXPECT_EQ(ReadBytes(owl), before);
  // The settings file records the last chart switched to, here the .bin copy.
  EXPECT_TRUE(IniText().contains(QStringLiteral("chart=") + other)) << qPrintable(IniText());
}

// The save dialog offers charts only: a name typed without an extension
// becomes a chart's name, and the chart opens again as a chart; a name with
// another extension stays as typed.
TEST_F(DocumentsTest, SaveAsGivesANameWithoutExtensionTheChartExtension) {
  OpenPictureAsChart(ProgramFile(QStringLiteral("owl.chart")));
  form->FFirstRowY = 150;
  const struct {
    QString typed;
    QString written;
  } cases[] = {
      {ProgramFile(QStringLiteral("scarf")), ProgramFile(QStringLiteral("scarf.chart"))},
      {ProgramFile(QStringLiteral("scarf.v2/hat")), ProgramFile(QStringLiteral("scarf.v2/hat.chart"))},
      {ProgramFile(QStringLiteral("mitten.CHART")), ProgramFile(QStringLiteral("mitten.CHART"))},
      {ProgramFile(QStringLiteral("sock.txt")), ProgramFile(QStringLiteral("sock.txt"))},
  };
  // The folder must exist for the hat case to be written.
  ASSERT_TRUE(QDir(programDir.path()).mkdir(QStringLiteral("scarf.v2")));
  for (const auto& c : cases) {
    dialogs->saveAnswers.push_back(c.typed);
    form->ActionSaveAsExecute();
    EXPECT_EQ(form->FFilename, c.written);
    EXPECT_EQ(Title(), QFileInfo(c.written).fileName() + QStringLiteral(" : Квенливар, 1.3"));
    EXPECT_TRUE(ReadBytes(c.written).startsWith("QUENLIVARSTATE")) << qPrintable(c.written);
    // The file as typed exists only when it needed no extension added.
    EXPECT_EQ(c.typed == c.written, QFile::exists(c.typed)) << qPrintable(c.typed);
  }
  // The chart saved under a typed bare name opens again as that chart.
  CreateForm();
  // Opened without the chart-name prompt and read back with its first row: the bare name was saved
  // as a chart.
  dialogs->openAnswers.push_back(ProgramFile(QStringLiteral("scarf.chart")));
  form->OpenActionExecute();
  EXPECT_EQ(form->FFirstRowY, 150);
  EXPECT_EQ(form->View().IVBitmap()->Width(), 300);
}

// The folder does not exist, so creating the copy throws; the window keeps its previous name and
// title, and the next write still goes to owl.chart.
TEST_F(DocumentsTest, FailedSaveAsKeepsThePreviousChart) {
  const QString owl = ProgramFile(QStringLiteral("owl.chart"));
  OpenPictureAsChart(owl);
  dialogs->saveAnswers.push_back(ProgramFile(QStringLiteral("missing/copy.chart")));
  EXPECT_THROW(form->ActionSaveAsExecute(), vok::EFCreateError);
  EXPECT_EQ(form->FFilename, owl);
  EXPECT_EQ(Title(), QStringLiteral("owl.chart : Квенливар, 1.3"));
  form->SaveChartState();
  EXPECT_TRUE(QFile::exists(owl));
}

// The current chart's folder does not exist, so the write made before opening throws: the chosen
// picture is not loaded and no chart name is asked for.
TEST_F(DocumentsTest, FailedWriteBeforeOpenLeavesEverythingAsItWas) {
  form->FFilename = ProgramFile(QStringLiteral("missing/owl.chart"));
  dialogs->openAnswers.push_back(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
  EXPECT_THROW(form->OpenActionExecute(), vok::EFCreateError);
  EXPECT_EQ(form->FFilename, ProgramFile(QStringLiteral("missing/owl.chart")));
  EXPECT_TRUE(form->View().IsEmpty());
  EXPECT_EQ(dialogs->log, QStringList{QStringLiteral("open")});
}

// A chosen file that is not a readable chart throws on open, yet becomes the current chart's name;
// the next write first moves its bytes aside to ".bak", so the content is not lost.
TEST_F(DocumentsTest, UnreadableChartChosenInOpenSurvivesTheNextWrite) {
  form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
  form->FFilename = ProgramFile(QStringLiteral("good.chart"));
  form->SaveChartState();
  const QByteArray good = ReadBytes(form->FFilename);
  const struct {
    const char* name;
    QByteArray content;
    bool raises;
  } cases[] = {
      {"notes.chart", "not a chart", true},
      {"damaged.chart", good.left(good.size() - 300), true},
  };
  for (const auto& c : cases) {
    CreateForm();
    const QString chart = ProgramFile(QString::fromLatin1(c.name));
    // The file's content is written as given; only the second case starts like a real chart.
    QFile file(chart);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();
    dialogs->openAnswers.push_back(chart);
    bool raised = false;
    try {
      form->OpenActionExecute();
    } catch (const std::exception&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.raises) << c.name;
    EXPECT_EQ(form->FFilename, chart);
    EXPECT_EQ(Title(), QString::fromLatin1(c.name) + QStringLiteral(" : Квенливар, 1.3"));
    form->SaveChartState();
    // The backup holds the file exactly as it was before the write.
    EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), c.content) << c.name;
  }
}

// A failed open resets what the captions show to match the reset view.
TEST_F(DocumentsTest, FailedOpenLeavesCaptionsThatMatchTheView) {
  const QString damaged = WriteDamagedChart(QStringLiteral("damaged.chart"));
  const struct {
    QString chosen;
    QString title;
  } cases[] = {
      {damaged, QStringLiteral("damaged.chart : Квенливар, 1.3")},
  };
  for (const auto& c : cases) {
    CreateForm();
    form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
    // With the 300x200 picture the band is at y 166, 33 high; three bands below it is 265, which
    // the row caption shows as row 4.
    form->FFirstRowY = Band().y + 3 * Band().height;
    form->UpdateRowCaption();
    form->View().SetZoom(51);
    form->UpdateZoomCaption(app::TMainForm::kCurrentZoom);
    ASSERT_EQ(Item(app::TMainForm::kRowItem).Caption(), QStringLiteral("Ряд: 4"));
    ASSERT_TRUE(Item(app::TMainForm::kZoomItem).Caption().startsWith(QStringLiteral("51")));

    dialogs->openAnswers.push_back(c.chosen);
    // The damaged chart throws while it is read, after the title has taken its name.
    EXPECT_THROW(form->OpenActionExecute(), vok::Exception) << qPrintable(c.title);
    EXPECT_EQ(Title(), c.title);
    EXPECT_FALSE(Item(app::TMainForm::kRowItem).Visible()) << qPrintable(c.title);
    EXPECT_EQ(form->FFirstRowY, -1) << qPrintable(c.title);
    EXPECT_DOUBLE_EQ(form->View().ZoomX(), 100.0) << qPrintable(c.title);
    EXPECT_TRUE(Item(app::TMainForm::kZoomItem).Caption().startsWith(QStringLiteral("100")))
        << qPrintable(Item(app::TMainForm::kZoomItem).Caption());
  }
}

// A command started from the panel's button or from a menu tells its
// failure in the error box: an exception that reached the event loop would
// end the program.
TEST_F(DocumentsTest, FailedOpenFromTheButtonOrTheMenuIsTold) {
  const QString damaged = WriteDamagedChart(QStringLiteral("damaged.chart"));
  // The open command started in the two ways a user starts it.
  const std::function<void(app::TMainForm&)> starts[] = {
      [](app::TMainForm& window) { window.OpenButton->click(); },
      [](app::TMainForm& window) { window.OpenAction->trigger(); },
  };
  for (const auto& start : starts) {
    CreateForm();
    dialogs->openAnswers.push_back(damaged);
    // The failure reaches the error box once, with the chart's path in its text, instead of
    // leaving the command as an exception.
    EXPECT_NO_THROW(start(*form));
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors.front().contains(damaged)) << qPrintable(dialogs->errors.front());
  }
}

// Opening a picture whose proposed chart name already exists keeps the existing chart as a backup
// before the first write: ".bak" the first time, ".bak1" the second.
TEST_F(DocumentsTest, OpenPictureKeepsAnExistingChartOfItsNameAside) {
  // The chart of an earlier session: band and first row of its own.
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  OpenPictureAsChart(chart);
  form->View().Select(0, 10, 200, 50);
  form->FFirstRowY = 50;
  form->SaveChartState();
  for (const QString& backup : {QStringLiteral(".bak"), QStringLiteral(".bak1")}) {
    const QByteArray earlier = ReadBytes(chart);
    CreateForm();
    OpenPictureAsChart(chart);  // the proposed name is the existing chart
    EXPECT_EQ(form->FFilename, chart);
    form->SaveChartState();
    EXPECT_EQ(ReadBytes(chart + backup), earlier) << qPrintable(backup);
  }
  // A chart the window made itself is replaced as usual.
  form->SaveChartState();
  EXPECT_FALSE(QFile::exists(chart + QStringLiteral(".bak2")));
}

}  // namespace
