// A chart damaged in one place is reported when it is opened and kept
// aside, byte for byte, before the next write replaces it.
#include <QByteArray>
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include <ostream>

#include "app_test_support.h"
#include "tests/common/filebytes.h"

#include "skin/titlebar.h"
#include "support/errors.h"

namespace {

using apptest::MainFormTest;
using qvtest::ReadBytes;
using qvtest::WriteBytes;

void PutInt32(QByteArray& bytes, qsizetype offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(bits >> (8 * i));
}

// Offsets in a chart as the program writes it: the 512-byte header, the
// view state's signature and version, its selection block, and the layers
// block with its header (signature, version, format, count) and the first
// layer's record.
constexpr qsizetype kViewState = 512;
constexpr qsizetype kViewStateVersion = kViewState + 16;
constexpr qsizetype kSelectionWidth = kViewState + 20;
constexpr qsizetype kLayersVersion = 13, kLayersFormat = 17, kLayersCount = 21;
// The first record's data position, behind 57 bytes of an unnamed layer.
constexpr qsizetype kLayerDataPosition = 25 + 57;

// What the error box gives as the reason, after the chart's name.
const QString kPictureDamaged = QStringLiteral("Данные изображения схемы повреждены.");
const QString kLayersDamaged = QStringLiteral("Данные слоёв схемы повреждены.");
const QString kEndsBeforePicture = QStringLiteral("Схема обрывается раньше данных изображения.");
const QString kNoViewState =
    QStringLiteral("Данные схемы после её заголовка отсутствуют или повреждены.");

struct Damage {
  const char* what;
  std::function<void(QByteArray& chart, qsizetype layers)> apply;
  QString reason;
};

const Damage kDamages[] = {
    {"view state version 0", [](QByteArray& c, qsizetype) { PutInt32(c, kViewStateVersion, 0); },
     kNoViewState},
    {"view state version negative",
     [](QByteArray& c, qsizetype) { c[kViewStateVersion + 3] = '\x80'; }, kNoViewState},
    // 60 becomes 92 pixels: longer mask rows, read from the bytes after them.
    {"selection width", [](QByteArray& c, qsizetype) { c[kSelectionWidth] = 92; },
     QStringLiteral("Данные выделения схемы повреждены.")},
    {"layers signature", [](QByteArray& c, qsizetype l) { c[l + 4] = 'r'; }, kLayersDamaged},
    {"layers version 0", [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersVersion, 0); },
     kLayersDamaged},
    {"layers version negative",
     [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersVersion, -7); }, kLayersDamaged},
    {"layers format uncompressed",
     [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersFormat, -2); }, kPictureDamaged},
    {"layers count 0", [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersCount, 0); },
     kLayersDamaged},
    {"layers count negative", [](QByteArray& c, qsizetype l) { c[l + kLayersCount + 3] = '\xFF'; },
     kLayersDamaged},
    // Pointing at the record's zero horizontal position: a data block of 0 bytes.
    {"layer data position",
     [](QByteArray& c, qsizetype l) {
       PutInt32(c, l + kLayerDataPosition, static_cast<int32_t>(l + 25 + 14));
     },
     kPictureDamaged},
    {"cut to 528 bytes", [](QByteArray& c, qsizetype) { c.truncate(528); }, kNoViewState},
    {"cut to 531 bytes", [](QByteArray& c, qsizetype) { c.truncate(531); }, kNoViewState},
    // The selection's mask rows, stored as they are, come before the
    // pictures; a chart cut in them has lost its pictures too.
    {"cut inside the selection mask",
     [](QByteArray& c, qsizetype) { c.truncate(kSelectionWidth + 120); }, kEndsBeforePicture},
    {"cut inside the view settings", [](QByteArray& c, qsizetype l) { c.truncate(l - 20); },
     kEndsBeforePicture},
    {"cut inside the picture data", [](QByteArray& c, qsizetype) { c.chop(10); }, kPictureDamaged},
    {"nothing after the header", [](QByteArray& c, qsizetype) { c.truncate(kViewState); },
     kNoViewState},
    {"random bytes after the header",
     [](QByteArray& c, qsizetype) {
       uint32_t state = 12345;
       for (qsizetype i = kViewState; i < c.size(); ++i) {
         state = state * 1103515245u + 12345u;
         c[i] = static_cast<char>(state >> 24);
       }
     },
     kNoViewState},
};

const QString kCutInHeader = QStringLiteral("Схема обрывается внутри своего заголовка.");
const QString kNoChart = QStringLiteral("Файл не является схемой, или схема повреждена.");

// Damages of the header: the file cut short before the view state's
// place, a signature byte changed, a build number that no chart has.
std::vector<Damage> HeaderDamages() {
  static std::deque<std::string> names;  // what the damages' names point to
  std::vector<Damage> damages;
  const auto add = [&](std::string name, std::function<void(QByteArray&, qsizetype)> apply,
                       const QString& reason) {
    names.push_back(std::move(name));
    damages.push_back({names.back().c_str(), std::move(apply), reason});
  };
  for (const int length : {0, 1, 13, 14, 18, 100, 300, 511})
    add("cut to " + std::to_string(length) + " bytes",
        [length](QByteArray& c, qsizetype) { c.truncate(length); }, kCutInHeader);
  for (int i = 0; i < 14; ++i)
    add("signature byte " + std::to_string(i),
        [i](QByteArray& c, qsizetype) { c[i] = static_cast<char>(c[i] ^ 0x20); }, kNoChart);
  add("build number 0", [](QByteArray& c, qsizetype) { PutInt32(c, 14, 0); }, kNoChart);
  return damages;
}

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class ChartDamagedTest : public MainFormTest, public ::testing::WithParamInterface<Damage> {
 protected:
  // A small chart as the program writes it (a chart picture with its band
  // and first row), damaged by the test's parameter; its name.
  QString WriteDamagedChart() {
    form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(60, 40)));
    form->View().Select(0, 10, 60, 14);
    form->FFirstRowY = 30;
    const QString chart = ProgramFile(QStringLiteral("owl.chart"));
    form->FFilename = chart;
    form->SaveChartState();
    damaged = ReadBytes(chart);
    const qsizetype layers = damaged.indexOf("PICTURELAYERS");
    EXPECT_GT(layers, kSelectionWidth);
    GetParam().apply(damaged, layers);
    EXPECT_TRUE(WriteBytes(chart, damaged));
    return chart;
  }
  QByteArray damaged;
};

TEST_P(ChartDamagedTest, IsReportedAndKeptAsideBeforeItIsReplaced) {
  const QString chart = WriteDamagedChart();

  CreateForm();
  form->FormShow(chart);
  ASSERT_EQ(dialogs->errors.size(), 1);
  EXPECT_EQ(dialogs->errors.front().toStdString(),
            QStringLiteral("Не удаётся прочитать файл «%1». %2 При записи схемы этот файл будет "
                           "сохранён рядом как копия .bak.")
                .arg(chart, GetParam().reason)
                .toStdString());
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ReadBytes(chart + QStringLiteral(".bak")), damaged);
  EXPECT_EQ(ReadBytes(chart).left(14), "QUENLIVARSTATE");
}

// The captions follow what the view holds after the failure, not the
// damaged chart's header: no row is counted.
TEST_P(ChartDamagedTest, LeavesNoRowFromTheHeader) {
  const QString chart = WriteDamagedChart();

  CreateForm();
  form->FormShow(chart);
  EXPECT_EQ(form->FFirstRowY, -1);
  EXPECT_FALSE(form->TitleBar1->Items(app::TMainForm::kRowItem).Visible());
  EXPECT_TRUE(form->TitleBar1->Items(app::TMainForm::kTitleItem)
                  .Caption()
                  .startsWith(QStringLiteral("owl.chart : ")));
}

// Opened during a session, a chart that cannot be read leaves the view
// options of a clean start: neither those of the chart before it nor any
// that were read from the damaged one.
TEST_P(ChartDamagedTest, LeavesTheViewOptionsOfACleanStart) {
  const apptest::ViewOptions clean = apptest::OptionsOf(form->View());
  form->ShadowActionExecute();  // darkening off, here and in the damaged chart
  form->View().SetDisplayGrid(true);
  form->View().SetScrollBars(iv::TScrollStyle::ssVertical);
  const QString chart = WriteDamagedChart();
  form->FFilename = ProgramFile(QStringLiteral("other.chart"));
  dialogs->openAnswers.push_back(chart);
  EXPECT_THROW(form->OpenActionExecute(), vok::Exception);
  EXPECT_EQ(apptest::OptionsOf(form->View()), clean);
  EXPECT_TRUE(form->ShadowAction->isChecked());
}

// Whatever picture the damaged chart left in the view carries a band that
// a whole chart could have: a header that was not recognised in front of
// a whole view state leaves the picture, and on it the default band.
TEST_P(ChartDamagedTest, LeavesABandNoSmallerThanTheSmallest) {
  const QString chart = WriteDamagedChart();

  CreateForm();
  form->FormShow(chart);
  const iv::TImageView& view = form->View();
  const iv::TIVBox band = view.SelectedRect();
  if (GetParam().reason == kNoChart) {
    ASSERT_EQ(view.IVBitmap()->Width(), 60);
    EXPECT_EQ(band, (iv::TIVBox{0, 6, 59, 33}));
  }
  if (!view.IsEmpty()) {
    EXPECT_GE(band.height, 2);
    EXPECT_GE(band.width, 20);
  }
}

std::string TestName(const ::testing::TestParamInfo<Damage>& info) {
  QString name = QString::fromLatin1(info.param.what);
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(OneDamage, ChartDamagedTest, ::testing::ValuesIn(kDamages), TestName);
INSTANTIATE_TEST_SUITE_P(HeaderDamage, ChartDamagedTest, ::testing::ValuesIn(HeaderDamages()),
                         TestName);

}  // namespace
