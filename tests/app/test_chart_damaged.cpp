// A chart damaged in one place is reported when it is opened and kept
// aside, byte for byte, before the next write replaces it.
#include <QByteArray>
#include <QFile>
#include <functional>
#include <ostream>

#include "app_test_support.h"

namespace {

using apptest::MainFormTest;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

struct Damage {
  const char* what;
  std::function<void(QByteArray& chart, qsizetype layers)> apply;
};

const Damage kDamages[] = {
    {"view state version 0", [](QByteArray& c, qsizetype) { PutInt32(c, kViewStateVersion, 0); }},
    {"view state version negative",
     [](QByteArray& c, qsizetype) { c[kViewStateVersion + 3] = '\x80'; }},
    // 60 becomes 92 pixels: longer mask rows, read from the bytes after them.
    {"selection width", [](QByteArray& c, qsizetype) { c[kSelectionWidth] = 92; }},
    {"layers signature", [](QByteArray& c, qsizetype l) { c[l + 4] = 'r'; }},
    {"layers version 0", [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersVersion, 0); }},
    {"layers version negative",
     [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersVersion, -7); }},
    {"layers format uncompressed",
     [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersFormat, -2); }},
    {"layers count 0", [](QByteArray& c, qsizetype l) { PutInt32(c, l + kLayersCount, 0); }},
    {"layers count negative", [](QByteArray& c, qsizetype l) { c[l + kLayersCount + 3] = '\xFF'; }},
    // Pointing at the record's zero horizontal position: a data block of 0 bytes.
    {"layer data position",
     [](QByteArray& c, qsizetype l) {
       PutInt32(c, l + kLayerDataPosition, static_cast<int32_t>(l + 25 + 14));
     }},
    {"cut to 528 bytes", [](QByteArray& c, qsizetype) { c.truncate(528); }},
    {"cut to 531 bytes", [](QByteArray& c, qsizetype) { c.truncate(531); }},
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class ChartDamagedTest : public MainFormTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(ChartDamagedTest, IsReportedAndKeptAsideBeforeItIsReplaced) {
  // A small chart as the program writes it: a chart picture with its band.
  form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(60, 40)));
  form->View().Select(0, 10, 60, 14);
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  form->FFilename = chart;
  form->SaveChartState();
  QByteArray damaged = ReadAll(chart);
  const qsizetype layers = damaged.indexOf("PICTURELAYERS");
  ASSERT_GT(layers, kSelectionWidth);
  GetParam().apply(damaged, layers);
  {
    QFile file(chart);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(damaged), damaged.size());
  }

  CreateForm();
  form->FormShow(chart);
  EXPECT_EQ(dialogs->errors.size(), 1);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ReadAll(chart + QStringLiteral(".bak")), damaged);
  EXPECT_EQ(ReadAll(chart).left(14), "QUENLIVARSTATE");
}

INSTANTIATE_TEST_SUITE_P(OneDamage, ChartDamagedTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           QString name = QString::fromLatin1(info.param.what);
                           name.replace(QLatin1Char(' '), QLatin1Char('_'));
                           return name.toStdString();
                         });

}  // namespace
