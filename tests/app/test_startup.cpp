// Start-up with and without a file named on the command line, and what the
// close and the end of the session write.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <functional>
#include <limits>
#include <optional>

#include <sys/stat.h>

#include "app/chartfile.h"
#include "app/settingskeys.h"
#include "app_test_support.h"
#include "tests/common/filebytes.h"
#include "tests/common/specialfiles.h"
#include "skin/titlebar.h"
#include "support/vok_ini.h"

namespace {

using apptest::MainFormTest;
using qvtest::ReadBytes;

// The value every band corner takes in a chart written with nothing selected: x1 and y1 take this,
// x2 and y2 take 0.
constexpr int32_t kNothing = std::numeric_limits<int32_t>::max();

struct Band {
  int32_t x1, y1, x2, y2;
  bool operator==(const Band&) const = default;
};

// Only the first kChartHeaderSize bytes are read. A shorter file passes its real byte count to
// DecodeChartHeader, and a file that cannot be opened gives nullopt.
std::optional<app::TChartHeader> ReadHeader(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.read(app::kChartHeaderSize);
  return app::DecodeChartHeader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
}

Band HeaderBand(const app::TChartHeader& header) {
  return {header.X1, header.Y1, header.X2, header.Y2};
}

// Canonical paths let "./owl.chart" and "elsewhere/../owl.chart" compare equal to the plain path.
QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

class StartupTest : public MainFormTest {
 protected:
  // Tests change the current folder with QDir::setCurrent. Saving it before the base set-up and
  // restoring it in TearDown keeps that change from reaching the next test.
  void SetUp() override {
    savedCurrent = QDir::currentPath();
    MainFormTest::SetUp();
  }
  void TearDown() override {
    QDir::setCurrent(savedCurrent);
    MainFormTest::TearDown();
  }

  iv::TImageView& View() { return form->View(); }
  Band ViewBand() { return {View().SelX1(), View().SelY1(), View().SelX2(), View().SelY2()}; }
  QString Item(int index) { return form->TitleBar1->Items(index).Caption(); }
  QString Title() { return Item(app::TMainForm::kTitleItem); }
  QString DefaultChart() const { return ProgramFile(QStringLiteral("default.chart")); }

  // A chart of a 300 x 200 picture written by a window of its own: band
  // rows 50..82, first row at 83, the panel as given.
  void WriteSampleChart(const QString& chart, bool panelShown = true) {
    CreateForm();
    form->LoadPicture(WritePicture(QStringLiteral("sample.png"), ChartImage(300, 200)));
    // The band is read back as x 10..250 and y 50..82, one less than the corners given on the
    // right and bottom. The first row, 83, is the row just below it.
    View().Select(10, 50, 251, 83);
    form->FFirstRowY = 83;
    form->TopPanel->setVisible(panelShown);
    form->FFilename = chart;
    // The sample is saved from its own window. The second CreateForm then gives the test a fresh
    // window. Removing the settings file keeps the sample window's keys from steering the start
    // under test.
    form->SaveChartState();
    CreateForm();
    QFile::remove(vok::IniFileName());
  }

  // Sends a key release as the keyboard would; tells whether it was taken.
  bool Release(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyRelease, qtKey, modifiers);
    // A key event starts out accepted, so it is cleared first. Only a handler that accepts it
    // makes the return value true.
    event.setAccepted(false);
    QCoreApplication::sendEvent(form.get(), &event);
    return event.isAccepted();
  }

  QString savedCurrent;
};

TEST_F(StartupTest, WithoutArgumentOrDefaultChartCloseWritesAnEmptyDefaultChart) {
  ASSERT_FALSE(QFile::exists(DefaultChart()));
  // With no argument and no default chart, the window opens empty but already carries the default
  // chart's name. The row item stays hidden.
  form->FormShow(QString());
  EXPECT_TRUE(View().IsEmpty());
  EXPECT_EQ(form->FFilename, DefaultChart());
  EXPECT_EQ(Title(), QStringLiteral("default.chart : Квенливар, 1.3"));
  EXPECT_FALSE(form->TitleBar1->Items(app::TMainForm::kRowItem).Visible());

  EXPECT_TRUE(form->close());
  EXPECT_TRUE(dialogs->errors.isEmpty()) << qPrintable(dialogs->errors.join('\n'));
  const std::optional<app::TChartHeader> header = ReadHeader(DefaultChart());
  ASSERT_TRUE(header.has_value());
  // The empty chart's header holds the no-selection band, first row -1 and no picture path.
  EXPECT_EQ(HeaderBand(*header), (Band{kNothing, kNothing, 0, 0}));
  EXPECT_EQ(header->FirstRowY, -1);
  EXPECT_TRUE(header->PicturePath.isEmpty());

  // The next start reads it back without complaint.
  CreateForm();
  form->FormShow(QString());
  EXPECT_TRUE(dialogs->errors.isEmpty()) << qPrintable(dialogs->errors.join('\n'));
  EXPECT_TRUE(View().IsEmpty());
  EXPECT_EQ(form->FFirstRowY, -1);
  EXPECT_EQ(form->FFilename, DefaultChart());
}

TEST_F(StartupTest, WithoutArgumentTheDefaultChartOpens) {
  WriteSampleChart(DefaultChart());
  form->FormShow(QString());
  EXPECT_EQ(View().IVBitmap()->Width(), 300);
  EXPECT_EQ(ViewBand(), (Band{10, 50, 250, 82}));
  EXPECT_EQ(form->FFirstRowY, 83);
  EXPECT_EQ(form->FFilename, DefaultChart());
  // The default chart's band 50..82 and first row 83 are shown as row 2 in the title bar.
  EXPECT_EQ(Item(app::TMainForm::kRowItem), QStringLiteral("Ряд: 2"));
}

TEST_F(StartupTest, ChartArgumentOpensInAnyLetterCase) {
  // The chart is recognised by its extension in any letter case, including a Cyrillic name with
  // spaces and a mixed-case extension.
  for (const QString& name : {QStringLiteral("owl.chart"), QStringLiteral("OWL.CHART"),
                              QStringLiteral("сова в клетку.Chart")}) {
    const QString chart = ProgramFile(name);
    WriteSampleChart(chart);
    form->FormShow(chart);
    EXPECT_EQ(form->FFilename, chart);
    EXPECT_EQ(View().IVBitmap()->Width(), 300) << qPrintable(name);
    EXPECT_EQ(form->FFirstRowY, 83) << qPrintable(name);
    EXPECT_EQ(Title(), QFileInfo(chart).fileName() + QStringLiteral(" : Квенливар, 1.3"));
  }
}

TEST_F(StartupTest, RelativeChartPathIsMadeAbsoluteBeforeItIsStored) {
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  ASSERT_TRUE(QDir(programDir.path()).mkdir(QStringLiteral("elsewhere")));
  for (const QString& relative : {QStringLiteral("owl.chart"), QStringLiteral("./owl.chart"),
                                  QStringLiteral("elsewhere/../owl.chart")}) {
    WriteSampleChart(chart);
    ASSERT_TRUE(QDir::setCurrent(programDir.path()));
    // Each relative spelling is resolved against programDir, the current folder set just above.
    form->FormShow(relative);
    EXPECT_TRUE(QFileInfo(form->FFilename).isAbsolute()) << qPrintable(form->FFilename);
    EXPECT_EQ(Canonical(form->FFilename), Canonical(chart)) << qPrintable(relative);
    EXPECT_EQ(form->FFirstRowY, 83) << qPrintable(relative);

    // A change of the current folder does not move the chart.
    ASSERT_TRUE(QDir::setCurrent(programDir.filePath(QStringLiteral("elsewhere"))));
    View().Select(10, 17, 251, 50);
    EXPECT_TRUE(form->close());
    const std::optional<app::TChartHeader> header = ReadHeader(chart);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->Y1, 17) << qPrintable(relative);
    EXPECT_FALSE(QFile::exists(programDir.filePath(QStringLiteral("elsewhere/owl.chart"))));
  }
}

TEST_F(StartupTest, RelativePictureStaysRelativeAndFollowsTheCurrentFolder) {
  ASSERT_TRUE(QDir(programDir.path()).mkdir(QStringLiteral("pics")));
  WritePicture(QStringLiteral("pics/owl.png"), ChartImage(300, 200));
  ASSERT_TRUE(QDir::setCurrent(programDir.path()));
  // A relative picture keeps its relative name. Its chart name is derived from it as
  // "pics/owl.chart" and also left relative.
  form->FormShow(QStringLiteral("pics/owl.png"));
  EXPECT_EQ(form->FLastPictureFilename, QStringLiteral("pics/owl.png"));
  EXPECT_EQ(form->FFilename, QStringLiteral("pics/owl.chart"));
  EXPECT_EQ(View().IVBitmap()->Width(), 300);
  EXPECT_EQ(Title(), QStringLiteral("owl.chart : Квенливар, 1.3"));

  // The current folder is still programDir, so the relative chart is written under
  // programDir/pics. The header keeps the picture path relative.
  EXPECT_TRUE(form->close());
  const std::optional<app::TChartHeader> header =
      ReadHeader(ProgramFile(QStringLiteral("pics/owl.chart")));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->PicturePath, QStringLiteral("pics/owl.png"));
}

// A picture named on the command line that cannot be opened is told, and
// the start goes on as a start without it: the default chart when there is
// one, else an empty view under the default chart's name.
TEST_F(StartupTest, MissingPictureIsToldAndTheStartGoesOnWithoutIt) {
  // The names are one with an extension, one without, and one inside a folder whose name ends in
  // ".charts". Each is tried once without a default chart and once with one.
  const char* const pictures[] = {"gone.png", "gone", "old.charts/gone"};
  for (const bool defaultChart : {false, true}) {
    for (const char* name : pictures) {
      if (defaultChart) WriteSampleChart(DefaultChart());
      CreateForm();
      const QString picture = ProgramFile(QString::fromLatin1(name));
      form->FormShow(picture);
      ASSERT_EQ(dialogs->errors.size(), 1) << name;
      EXPECT_TRUE(dialogs->errors.front().startsWith(
          QStringLiteral("Не удаётся открыть изображение «%1». ").arg(picture)))
          << qPrintable(dialogs->errors.front());
      // Exactly one error is shown. Without a default chart the view stays empty with first row
      // -1. With one, the sample's row 83 is shown, and its picture name may remain.
      EXPECT_EQ(View().IsEmpty(), !defaultChart) << name;
      EXPECT_EQ(form->FFirstRowY, defaultChart ? 83 : -1) << name;
      EXPECT_TRUE(form->FLastPictureFilename.isEmpty() || defaultChart) << name;
      EXPECT_EQ(form->FFilename, DefaultChart()) << name;
      EXPECT_EQ(Title(), QStringLiteral("default.chart : Квенливар, 1.3")) << name;
      EXPECT_TRUE(form->close());
      // No chart is derived from the missing picture. The default chart is removed so the next
      // round starts from the case it names.
      EXPECT_FALSE(QFile::exists(ProgramFile(QStringLiteral("gone.chart")))) << name;
      QFile::remove(DefaultChart());
    }
  }
}

TEST_F(StartupTest, PictureArgumentKeepsAnExistingChartOfItsNameAside) {
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  WriteSampleChart(chart);
  const QByteArray earlier = ReadBytes(chart);
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(120, 90));
  form->FormShow(picture);
  // The picture wins over its same-named chart: the view is 120 wide and no first row is set.
  EXPECT_EQ(View().IVBitmap()->Width(), 120) << "the picture is shown, the chart is not read";
  EXPECT_EQ(form->FFirstRowY, -1);

  EXPECT_TRUE(form->close());
  const std::optional<app::TChartHeader> header = ReadHeader(chart);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->PicturePath, picture);
  // The chart found beside the picture was not written by this window. It is kept as ".bak" with
  // its earlier bytes, and the close writes a new chart that names the picture.
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), earlier);

  // A chart the window made itself is replaced as usual.
  CreateForm();
  // This time the window opened the chart itself. The close replaces it without making a second
  // backup, ".bak1".
  form->FormShow(chart);
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(QFile::exists(chart + QStringLiteral(".bak1")));
}

TEST_F(StartupTest, DamagedChartArgumentIsNamedInTheTitleAndKeptAside) {
  const QString chart = ProgramFile(QStringLiteral("bad.chart"));
  WriteSampleChart(chart);
  // Cutting the last 300 bytes damages the chart. Reading it must show one error, yet keep its
  // name in the title, hide the row item and leave the zoom at 100.
  const QByteArray damaged = ReadBytes(chart).chopped(300);
  QFile file(chart);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(damaged);
  file.close();

  form->FormShow(chart);
  EXPECT_EQ(dialogs->errors.size(), 1);
  EXPECT_EQ(Title(), QStringLiteral("bad.chart : Квенливар, 1.3"));
  EXPECT_FALSE(form->TitleBar1->Items(app::TMainForm::kRowItem).Visible());
  EXPECT_TRUE(Item(app::TMainForm::kZoomItem).startsWith(QStringLiteral("100")))
      << qPrintable(Item(app::TMainForm::kZoomItem));
  EXPECT_TRUE(form->close());
  // The close keeps the damaged bytes as ".bak" and writes a chart whose header decodes again.
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), damaged);
  EXPECT_TRUE(ReadHeader(chart).has_value());
}

TEST_F(StartupTest, ArrowShowsThePanelSettingEvenWhenTheChartSwitchesThePanel) {
  enum class Chart { None, Shown, Hidden };
  // The arrow follows the settings key alone: absent or "Yes" gives ˄, while "No" and "off" give
  // ˅. The panel's visibility follows the chart whenever one is opened. For example, a
  // hidden-panel chart with "Yes" shows ˄ over a hidden panel.
  const struct {
    const char* panel;  // null: no such key
    Chart chart;
    const char* arrow;
    bool panelShown;
  } cases[] = {
      {nullptr, Chart::None, "˄", true},    {"Yes", Chart::None, "˄", true},
      {"No", Chart::None, "˅", false},      {"off", Chart::None, "˅", false},
      {nullptr, Chart::Hidden, "˄", false}, {"Yes", Chart::Hidden, "˄", false},
      {"No", Chart::Shown, "˅", true},
  };
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  for (const auto& c : cases) {
    if (c.chart != Chart::None)
      WriteSampleChart(chart, c.chart == Chart::Shown);
    else
      CreateForm();
    // The settings file is cleared after any sample chart is written, so the only panel key
    // present is the one this case sets.
    QFile::remove(vok::IniFileName());
    if (c.panel)
      vok::IniWriteString(QString(), app::settings::kSectionCommon, app::settings::kPanel,
                          QString::fromLatin1(c.panel));
    form->FormShow(c.chart == Chart::None ? QString() : chart);
    const QString label = QStringLiteral("panel=%1 chart=%2")
                              .arg(QString::fromLatin1(c.panel ? c.panel : "-"))
                              .arg(int(c.chart));
    EXPECT_EQ(Item(app::TMainForm::kPanelArrowItem), QString::fromUtf8(c.arrow))
        << qPrintable(label);
    EXPECT_EQ(form->PanelShown(), c.panelShown) << qPrintable(label);
  }
}

TEST_F(StartupTest, CloseAfterOnlyMovingTheBandWritesTheBand) {
  WriteSampleChart(DefaultChart());
  form->FormShow(QString());
  ASSERT_EQ(ViewBand(), (Band{10, 50, 250, 82}));
  // Releasing Up moves the band up by its own height. Rows 50..82 are 33 rows high, so the band
  // becomes 17..49, since 50 - 33 = 17. The first row stays at 83.
  EXPECT_TRUE(Release(Qt::Key_Up));
  EXPECT_EQ(ViewBand(), (Band{10, 17, 250, 49}));
  EXPECT_EQ(ReadHeader(DefaultChart())->Y1, 50) << "a row key does not write the chart";
  // The settings are removed before the close, so a band top of 17 read afterwards can only come
  // from the close itself.
  QFile::remove(vok::IniFileName());

  EXPECT_TRUE(form->close());
  const std::optional<app::TChartHeader> header = ReadHeader(DefaultChart());
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(HeaderBand(*header), (Band{10, 17, 250, 49}));
  EXPECT_EQ(header->FirstRowY, 83);
  EXPECT_EQ(
      vok::IniReadInteger(QString(), app::settings::kSectionSelection, app::settings::kBandTop, -5),
      17);
}

TEST_F(StartupTest, UnwritableChartAtCloseIsReportedAndTheWindowCloseAsks) {
  // Closing by the window's close and by Ctrl+W (the W key is XKB code 25).
  const std::function<void(app::TMainForm&)> closers[] = {
      [](app::TMainForm& window) { window.close(); },
      [](app::TMainForm& window) {
        // The arguments after the modifiers are the native scan code, 25, then a native virtual
        // key and native modifiers of 0.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, 25, 0, 0);
        QCoreApplication::sendEvent(&window, &press);
      },
  };
  for (const auto& closeWindow : closers) {
    CreateForm();
    form->FormShow(QString());
    // A chart in a folder that does not exist cannot be written. The settings file is removed so
    // that any settings after the close would show a write.
    const QString chart = ProgramFile(QStringLiteral("no-such-folder/owl.chart"));
    form->FFilename = chart;
    QFile::remove(vok::IniFileName());

    // With no answer queued, the close question is taken as "do not close". The question carries
    // the write error's text, and the window stays visible.
    closeWindow(*form);
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors.first().contains(chart)) << qPrintable(dialogs->errors.first());
    EXPECT_EQ(dialogs->log.last(), QStringLiteral("ask-close:") + dialogs->errors.first());
    EXPECT_TRUE(form->isVisible()) << "the answer was: do not close";

    // A queued "yes" lets the second close go through. It still reports its own error, and it
    // writes neither the chart nor the settings.
    dialogs->closeAnswers.push_back(true);
    closeWindow(*form);
    EXPECT_EQ(dialogs->errors.size(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFile::exists(chart));
    EXPECT_FALSE(QFile::exists(vok::IniFileName())) << "no settings after a failed chart write";
  }
}

// Settings that cannot be written while the chart can: the close reports
// the settings error and goes on, with the chart written whole.
TEST_F(StartupTest, UnwritableSettingsAtCloseAreReportedAndTheWindowCloses) {
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200));
  const QString ini = vok::IniFileName();
  const QString fifo = ProgramFile(QStringLiteral("endless"));
  // Four ways to make the settings path unwritable: a folder, a link to a FIFO, a FIFO, and a file
  // of 1,100,000 bytes, which is more than 1 MiB (1,048,576).
  const struct {
    const char* what;
    std::function<bool()> make;
  } settings[] = {
      {"a folder", [&] { return QDir().mkdir(ini); }},
      {"a link to a FIFO, which no read would see the end of",
       [&] { return qvtest::MakeFifo(fifo) && QFile::link(fifo, ini); }},
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0; }},
      {"over 1 MiB", [&] { return qvtest::WriteBytes(ini, QByteArray(1100000, ';')); }},
  };
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.what);
    CreateForm();
    form->FormShow(picture);
    const QString chart = ProgramFile(QStringLiteral("owl.chart"));
    QFile::remove(chart);
    ASSERT_TRUE(setting.make());

    // The close goes ahead without asking. It reports exactly one settings error and writes the
    // chart with data beyond its header.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dialogs->errors, QStringList{QStringLiteral("Unable to write to ") + ini});
    EXPECT_FALSE(dialogs->log.join(' ').contains(QStringLiteral("ask-close")));
    const std::optional<app::TChartHeader> header = ReadHeader(chart);
    EXPECT_TRUE(header.has_value());
    EXPECT_GT(ReadBytes(chart).size(), app::kChartHeaderSize);
    // The window is destroyed before the settings path is cleared. rmdir removes the folder case,
    // and remove takes the link, FIFO or big file, along with the FIFO the link pointed to.
    form.reset();
    QDir().rmdir(ini);
    QFile::remove(ini);
    QFile::remove(fifo);
  }
}

TEST_F(StartupTest, SaveBeforeTerminationWritesChartAndSettingsWithoutAsking) {
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200));
  form->FormShow(picture);
  // The selected rows 40..73 are stored as 40..72 and the right edge 299 as 298. This is the same
  // one-less rule the chart and the settings both follow.
  View().Select(0, 40, 299, 73);
  form->FFirstRowY = 73;
  QFile::remove(vok::IniFileName());
  form->SaveBeforeTermination();
  const std::optional<app::TChartHeader> header =
      ReadHeader(ProgramFile(QStringLiteral("owl.chart")));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(HeaderBand(*header), (Band{0, 40, 298, 72}));
  EXPECT_EQ(header->FirstRowY, 73);
  const QString none;
  EXPECT_EQ(
      vok::IniReadInteger(none, app::settings::kSectionSelection, app::settings::kFirstRow, -5),
      73);
  EXPECT_EQ(
      vok::IniReadInteger(none, app::settings::kSectionSelection, app::settings::kBandTop, -5), 40);

  // A failing write at the end of the session asks nobody and throws nothing.
  form->FFilename = ProgramFile(QStringLiteral("no-such-folder/owl.chart"));
  QFile::remove(vok::IniFileName());
  EXPECT_NO_THROW(form->SaveBeforeTermination());
  EXPECT_TRUE(dialogs->log.isEmpty()) << qPrintable(dialogs->log.join('\n'));
  EXPECT_FALSE(QFile::exists(vok::IniFileName()));
}

TEST(CommandLine, OnlyTheFirstArgumentNamesTheFile) {
  using app::TMainForm;
  // The first element is the program's own name. The second is the file, even when it has a space,
  // and any further arguments are ignored.
  EXPECT_EQ(TMainForm::CommandLineFile({QStringLiteral("quenlivar")}), QString());
  EXPECT_EQ(TMainForm::CommandLineFile({QStringLiteral("quenlivar"), QStringLiteral("a b.chart")}),
            QStringLiteral("a b.chart"));
  EXPECT_EQ(TMainForm::CommandLineFile({QStringLiteral("quenlivar"), QStringLiteral("owl.png"),
                                        QStringLiteral("other.chart")}),
            QStringLiteral("owl.png"));
}

}  // namespace
