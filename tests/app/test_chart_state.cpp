// The window's chart state file: writing it, reading it back, and what a
// damaged or foreign file does.
#include "app_test_support.h"
#include "tests/common/filebytes.h"

#include "support/errors.h"
#include "skin/titlebar.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <cstring>
#include <limits>

namespace {

using apptest::MainFormTest;
using qvtest::ReadBytes;
using qvtest::WriteBytes;

// Stored as the left and top of an empty selection band, which is what the empty-view test below
// expects to find at offsets 22 and 26.
constexpr int32_t kNone = std::numeric_limits<int32_t>::max();

// Reads a little-endian 32-bit integer from the four bytes starting at offset. Each byte passes
// through uint8_t first, so a char above 0x7F is not sign-extended into the higher bits. For
// example, bytes 01 00 00 00 give 1. The caller must keep offset + 3 inside the array.
int32_t Int32At(const QByteArray& bytes, int offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  return static_cast<int32_t>(bits);
}

// The inverse of Int32At: writes value as four little-endian bytes over bytes already present at
// offset, so the array must already be long enough.
void PutInt32(QByteArray& bytes, int offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(bits >> (8 * i));
}

// A selection band with inclusive corners, as the view reports them through SelX1 to SelY2. The
// defaulted == lets EXPECT_EQ compare whole bands.
struct Band {
  int32_t x1, y1, x2, y2;
  bool operator==(const Band&) const = default;
};

class ChartStateTest : public MainFormTest {
 protected:
  // Reads the form's current selection; for an empty view this is the kNone band.
  Band ViewBand() const {
    const iv::TImageView& view = form->View();
    return {view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()};
  }
  // The caption of the title item, which loading a chart builds from the chart's file name.
  QString Title() const { return form->TitleBar1->Items(app::TMainForm::kTitleItem).Caption(); }
  // A 300 x 200 chart picture loaded as a new chart.
  void LoadSamplePicture() {
    form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200)));
  }
  // A fresh window, as after a restart, reading `chart`.
  void ReopenWith(const QString& chart) {
    // CreateForm replaces the form, so only files on disk carry over from the previous window.
    CreateForm();
    form->FFilename = chart;
    form->LoadChartState();
  }
  QString DefaultChart() const { return ProgramFile(QStringLiteral("default.chart")); }
};

TEST_F(ChartStateTest, DefaultChartLiesInTheProgramFolder) {
  // A new form starts with its chart file name set to the default chart.
  EXPECT_EQ(form->GetDefaultChartFileName(), ProgramFile(QStringLiteral("default.chart")));
  EXPECT_EQ(form->FFilename, form->GetDefaultChartFileName());
}

TEST_F(ChartStateTest, EmptyViewChartHoldsTheEmptyBandAndAViewState) {
  form->SaveChartState();
  const QByteArray bytes = ReadBytes(DefaultChart());
  // The header takes 512 bytes and the view state's 16-byte signature follows it, so the file must
  // be at least this long before the slices below are taken.
  ASSERT_GT(bytes.size(), 532);
  EXPECT_EQ(bytes.left(14), "QUENLIVARSTATE");
  // Offset 14 holds the build number, 18 the panel flag (1 while the panel is shown), 22 to 34 the
  // band, 38 the first row y (-1 for none) and 42 the path length in bytes.
  EXPECT_EQ(Int32At(bytes, 14), 1003);
  EXPECT_EQ(Int32At(bytes, 18), 1);
  EXPECT_EQ((Band{Int32At(bytes, 22), Int32At(bytes, 26), Int32At(bytes, 30), Int32At(bytes, 34)}),
            (Band{kNone, kNone, 0, 0}));
  EXPECT_EQ(Int32At(bytes, 38), -1);
  EXPECT_EQ(Int32At(bytes, 42), 0);
  // With no path stored, all 466 path bytes up to the end of the header stay zero.
  EXPECT_EQ(bytes.mid(46, 466), QByteArray(466, '\0'));
  EXPECT_EQ(bytes.mid(512, 16), "PICTUREVIEWSTATE");
  // The settings follow the chart.
  EXPECT_TRUE(IniText().contains(QStringLiteral("x1=2147483647"))) << qPrintable(IniText());
  EXPECT_TRUE(IniText().contains(QStringLiteral("fy=-1")));
  // No stray files next to the chart.
  const QStringList entries =
      QDir(programDir.path()).entryList(QStringList{QStringLiteral("*default.chart*")},
                                        QDir::Files | QDir::Hidden);
  // A first write leaves neither a backup nor a temporary file beside the chart.
  EXPECT_EQ(entries, QStringList{QStringLiteral("default.chart")});

  // Reading the empty chart back keeps the view empty and no first row.
  ReopenWith(DefaultChart());
  EXPECT_TRUE(form->View().IsEmpty());
  EXPECT_EQ(form->FFirstRowY, -1);
}

TEST_F(ChartStateTest, ChartReadsBackEveryField) {
  LoadSamplePicture();
  iv::TImageView& view = form->View();
  // Select takes exclusive right and bottom edges, so the band is stored and read back as
  // 10,50,250,82.
  view.Select(10, 50, 251, 83);
  form->FFirstRowY = 83;
  form->FLastPictureFilename = QStringLiteral("/pictures/сова.png");
  form->TopPanel->setVisible(false);
  // Clearing the outer-marking option is expected to come back as an unchecked ShadowAction.
  view.SetSelectionOptions(view.SelectionOptions() & ~iv::ivsoMarkOuter);
  view.SetZoom(200);
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  form->FFilename = chart;
  form->SaveChartState();

  // A new form has the panel shown and ShadowAction checked, as asserted below, so the false
  // values after loading can only come from the chart.
  CreateForm();
  // The arrow caption is set before loading to show that LoadChartState leaves it alone.
  form->TitleBar1->Items(app::TMainForm::kPanelArrowItem).SetCaption(QStringLiteral("arrow"));
  ASSERT_TRUE(form->PanelShown());
  ASSERT_TRUE(form->ShadowAction->isChecked());
  form->FFilename = chart;
  form->LoadChartState();

  const iv::TImageView& loaded = form->View();
  EXPECT_EQ(loaded.IVBitmap()->Width(), 300);
  EXPECT_EQ(loaded.IVBitmap()->Height(), 200);
  EXPECT_EQ(ViewBand(), (Band{10, 50, 250, 82}));
  EXPECT_EQ(form->FFirstRowY, 83);
  EXPECT_EQ(form->FLastPictureFilename, QStringLiteral("/pictures/сова.png"));
  EXPECT_FALSE(form->PanelShown());
  EXPECT_FALSE(form->ShadowAction->isChecked());
  EXPECT_DOUBLE_EQ(loaded.ZoomX(), 200.0);
  // The title uses the chart's file name, not the full path it was saved under.
  EXPECT_EQ(Title(), QStringLiteral("owl.chart : Квенливар, 1.3"));
  const skin::TTitleBarItem& row = form->TitleBar1->Items(app::TMainForm::kRowItem);
  EXPECT_TRUE(row.Visible());
  EXPECT_EQ(row.Caption(), QStringLiteral("Ряд: 2"));
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kPanelArrowItem).Caption(),
            QStringLiteral("arrow"));
}

TEST_F(ChartStateTest, PicturePathOfAtMost64UnitsComesBack) {
  const struct {
    QString path;
    int32_t length;
  } cases[] = {
      {QStringLiteral("clipboard"), 18},
      {QString(64, QLatin1Char('p')), 128},
      {QString(65, QLatin1Char('p')), 0},
  };
  // Each case saves from a fresh form and loads into another whose path starts as "before", so an
  // empty result shows the loader replaced the path rather than kept it. The stored length is
  // twice the UTF-16 count: the 9 units of "clipboard" give 18, 64 units give 128, and 65 units
  // are not stored at all.
  for (const auto& c : cases) {
    CreateForm();
    form->FLastPictureFilename = c.path;
    form->SaveChartState();
    const QByteArray bytes = ReadBytes(DefaultChart());
    EXPECT_EQ(Int32At(bytes, 42), c.length);
    CreateForm();
    form->FLastPictureFilename = QStringLiteral("before");
    form->FFilename = DefaultChart();
    form->LoadChartState();
    EXPECT_EQ(form->FLastPictureFilename, c.length ? c.path : QString()) << c.path.size();
  }
}

TEST_F(ChartStateTest, BandBelowTheMinimumBecomesTheDefaultBand) {
  // The default band for the 300 x 200 sample picture. It replaces any saved band less than 20
  // pixels wide or 2 pixels high.
  const Band defaultBand{0, 166, 298, 198};
  const struct {
    Band saved;
    Band loaded;
  } cases[] = {
      {{10, 50, 109, 50}, defaultBand},   // 1 pixel high
      {{10, 50, 28, 82}, defaultBand},    // 19 pixels wide
      {{10, 50, 29, 51}, {10, 50, 29, 51}},  // 2 high, 20 wide
  };
  for (const auto& c : cases) {
    CreateForm();
    LoadSamplePicture();
    // Select's right and bottom edges are exclusive, hence the + 1 to reach the inclusive saved
    // band.
    form->View().Select(c.saved.x1, c.saved.y1, c.saved.x2 + 1, c.saved.y2 + 1);
    ASSERT_EQ(ViewBand(), c.saved);
    form->SaveChartState();
    ReopenWith(DefaultChart());
    EXPECT_EQ(ViewBand(), c.loaded) << c.saved.x2 << "," << c.saved.y2;
  }
}

TEST_F(ChartStateTest, BuildNumberDecidesWhetherTheHeaderCounts) {
  LoadSamplePicture();
  form->View().Select(0, 100, 200, 133);
  form->FFirstRowY = 133;
  form->FLastPictureFilename = QStringLiteral("owl.png");
  form->TopPanel->setVisible(false);
  form->SaveChartState();
  const QByteArray written = ReadBytes(DefaultChart());
  // Builds 0 and -5 make the header unrecognised. Build 1, and a build above the one written, are
  // both accepted.
  for (int32_t build : {0, -5, 1, 1004}) {
    QByteArray bytes = written;
    PutInt32(bytes, 14, build);
    // Only the build field changes; the rest of the written file, including the view state, stays
    // intact.
    ASSERT_TRUE(WriteBytes(DefaultChart(), bytes));
    CreateForm();
    form->FLastPictureFilename = QStringLiteral("kept");
    form->FFilename = DefaultChart();
    if (build > 0) {
      form->LoadChartState();
      EXPECT_EQ(form->FFirstRowY, 133) << build;
      EXPECT_EQ(form->FLastPictureFilename, QStringLiteral("owl.png")) << build;
      EXPECT_FALSE(form->PanelShown()) << build;
      // Select(0, 100, 200, 133) comes back with inclusive edges as 0,100,199,132.
      EXPECT_EQ(ViewBand(), (Band{0, 100, 199, 132})) << build;
    } else {
      // Reported, and nothing of the header: no first row, the panel as it
      // was, the picture from the view state.
      EXPECT_THROW(form->LoadChartState(), vok::EReadError) << build;
      EXPECT_EQ(form->FFirstRowY, -1) << build;
      EXPECT_EQ(form->FLastPictureFilename, QStringLiteral("kept")) << build;
      EXPECT_TRUE(form->PanelShown()) << build;
      // The view state after the header is still read, so the 200-pixel-high picture appears even
      // though the header is rejected.
      EXPECT_EQ(form->View().IVBitmap()->Height(), 200) << build;
    }
  }
}

TEST_F(ChartStateTest, ChartCutShortInItsHeaderIsReportedOpensEmptyAndIsKeptAside) {
  form->FLastPictureFilename = QStringLiteral("clipboard");
  form->SaveChartState();
  const QByteArray written = ReadBytes(DefaultChart());
  // Every field boundary of the header, and inside the path.
  for (int size : {0, 10, 14, 17, 18, 21, 22, 34, 38, 42, 45, 46, 50, 63, 64, 300, 511}) {
    const QString chart = ProgramFile(QStringLiteral("cut%1.chart").arg(size));
    ASSERT_TRUE(WriteBytes(chart, written.left(size)));
    CreateForm();
    form->FLastPictureFilename = QStringLiteral("kept");
    form->FFilename = chart;
    EXPECT_THROW(form->LoadChartState(), vok::EReadError) << size;
    EXPECT_TRUE(form->View().IsEmpty()) << size;
    EXPECT_EQ(form->FFirstRowY, -1) << size;
    // After a failed load, saving first keeps the cut file aside as .bak, then writes a complete
    // chart in its place.
    form->SaveChartState();
    EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), written.left(size)) << size;
    EXPECT_EQ(ReadBytes(chart).left(14), "QUENLIVARSTATE") << size;
  }
}

TEST_F(ChartStateTest, ForeignOrDamagedFileIsKeptAsideBeforeItIsReplaced) {
  LoadSamplePicture();
  form->SaveChartState();
  const QByteArray good = ReadBytes(DefaultChart());
  // Text without the chart signature.
  const QByteArray foreign = "name=value\nanother program's file\n";
  // The picture data cut off half-way.
  const QByteArray damaged = good.left(good.size() - 200);
  for (const QByteArray& content : {foreign, damaged}) {
    const QString chart = ProgramFile(content == foreign ? QStringLiteral("foreign.chart")
                                                         : QStringLiteral("damaged.chart"));
    ASSERT_TRUE(WriteBytes(chart, content));
    // An existing .bak is not overwritten; the file kept aside goes to .bak1 instead.
    ASSERT_TRUE(WriteBytes(chart + QStringLiteral(".bak"), "an older backup"));
    CreateForm();
    form->FFilename = chart;
    // Whether the load throws depends on the content, so any std::exception is swallowed; what
    // matters here is what the next save does.
    try {
      form->LoadChartState();
    } catch (const std::exception&) {
      // The damaged picture data are reported; the file must survive all the same.
    }
    form->SaveChartState();
    EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), "an older backup");
    EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak1")), content);
    // Once kept aside, the next write simply replaces the new chart.
    form->SaveChartState();
    // Only the first save after a bad load keeps a copy.
    EXPECT_FALSE(QFile::exists(chart + QStringLiteral(".bak2")));
  }
}

TEST_F(ChartStateTest, GoodChartIsReplacedWithoutCopies) {
  LoadSamplePicture();
  form->SaveChartState();
  ReopenWith(DefaultChart());
  form->View().Select(0, 0, 100, 40);
  // A chart that loaded successfully is replaced without a .bak.
  form->SaveChartState();
  EXPECT_FALSE(QFile::exists(DefaultChart() + QStringLiteral(".bak")));
  // Offset 34 is the band's bottom edge: Select's exclusive 40 is stored as 39.
  EXPECT_EQ(Int32At(ReadBytes(DefaultChart()), 34), 39);
}

TEST_F(ChartStateTest, FailedWriteNamesTheChartAndWritesNoSettings) {
  // The folder does not exist, so the chart file cannot be created.
  form->FFilename = ProgramFile(QStringLiteral("missing/owl.chart"));
  try {
    form->SaveChartState();
    ADD_FAILURE() << "no error";
  } catch (const vok::EFCreateError& error) {
    // The message quotes the full chart path, followed by the system's reason.
    EXPECT_EQ(error.Message(), QStringLiteral("Cannot create file \"%1\". No such file or directory")
                                   .arg(form->FFilename));
  }
  // A failed chart write leaves the settings file without a first-row entry.
  EXPECT_FALSE(IniText().contains(QStringLiteral("fy=")));
}

TEST_F(ChartStateTest, MissingChartRaisesTheOpenErrorWithAnEmptyView) {
  LoadSamplePicture();
  // The picture loaded just before makes the effect visible: a failed open clears the view instead
  // of keeping the old picture.
  form->FFilename = ProgramFile(QStringLiteral("nowhere.chart"));
  try {
    form->LoadChartState();
    ADD_FAILURE() << "no error";
  } catch (const vok::EFOpenError& error) {
    EXPECT_TRUE(error.Message().startsWith(
        QStringLiteral("Cannot open file \"%1\". ").arg(form->FFilename)));
  }
  EXPECT_TRUE(form->View().IsEmpty());
}

}  // namespace
