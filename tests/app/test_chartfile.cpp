// The chart header's bytes and the chart file-name rules, without a window.
#include "app/chartfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using app::TChartHeader;
using app::TChartHeaderBytes;

// The same little-endian read as in the window tests, but over the header's uint8_t array, so no
// sign-extension cast is needed.
int32_t Int32At(const TChartHeaderBytes& bytes, int offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

// Overwrites four bytes at offset with value, in little-endian order.
void PutInt32(TChartHeaderBytes& bytes, int offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Each field holds a value that exposes a mistake: a negative Y1, an X2 whose four bytes all
// differ so that byte order shows, the int32 maximum in Y2, and a path with non-ASCII characters.
TChartHeader SampleHeader() {
  TChartHeader header;
  header.BuildNumber = 1003;
  header.PanelVisible = false;
  header.X1 = 5;
  header.Y1 = -7;
  header.X2 = 0x01020304;
  header.Y2 = std::numeric_limits<int32_t>::max();
  header.FirstRowY = 366;
  header.PicturePath = QStringLiteral("C:/схемы/owl.png");
  return header;
}

TEST(ChartHeader, IsWrittenByteByByte) {
  const TChartHeaderBytes bytes = app::EncodeChartHeader(SampleHeader());
  EXPECT_EQ(std::memcmp(bytes.data(), "QUENLIVARSTATE", 14), 0);
  // The build is written least significant byte first.
  const uint8_t build[] = {0xEB, 0x03, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(bytes.data() + 14, build, 4), 0);
  EXPECT_EQ(Int32At(bytes, 18), 0);
  EXPECT_EQ(Int32At(bytes, 22), 5);
  EXPECT_EQ(Int32At(bytes, 26), -7);
  // 0x01020304 is stored as 04 03 02 01.
  const uint8_t right[] = {0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(bytes.data() + 30, right, 4), 0);
  EXPECT_EQ(Int32At(bytes, 34), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Int32At(bytes, 38), 366);
  const QString path = SampleHeader().PicturePath;
  // The length field counts bytes, two for each UTF-16 unit.
  ASSERT_EQ(Int32At(bytes, 42), 2 * path.size());
  for (int i = 0; i < path.size(); ++i) {
    // Each unit is stored low byte first, then high byte.
    EXPECT_EQ(bytes[46 + 2 * i], path[i].unicode() & 0xFF) << i;
    EXPECT_EQ(bytes[47 + 2 * i], path[i].unicode() >> 8) << i;
  }
  // Every byte from the end of the path up to byte 512 is zero.
  for (int offset = 46 + 2 * static_cast<int>(path.size()); offset < 512; ++offset)
    ASSERT_EQ(bytes[offset], 0) << offset;

  // A shown panel is stored as 1 and a hidden one as 0, as checked at offset 18 above.
  TChartHeader shown = SampleHeader();
  shown.PanelVisible = true;
  EXPECT_EQ(Int32At(app::EncodeChartHeader(shown), 18), 1);
}

TEST(ChartHeader, StoresOnlyPathsOfAtMost64Units) {
  struct Case {
    QString path;
    int32_t length;
  };
  // A path longer than 64 units is dropped rather than cut: its length is written as 0 and no
  // bytes follow, so it reads back as an empty path.
  const Case cases[] = {
      {QString(), 0},
      {QStringLiteral("clipboard"), 18},
      {QString(64, QLatin1Char('p')), 128},
      {QString(65, QLatin1Char('p')), 0},
  };
  for (const Case& c : cases) {
    TChartHeader header = SampleHeader();
    header.PicturePath = c.path;
    const TChartHeaderBytes bytes = app::EncodeChartHeader(header);
    EXPECT_EQ(Int32At(bytes, 42), c.length) << c.path.size();
    for (int offset = 46 + c.length; offset < 512; ++offset) ASSERT_EQ(bytes[offset], 0) << offset;
    const auto decoded = app::DecodeChartHeader(bytes.data(), 512);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->PicturePath, c.length == 0 ? QString() : c.path);
  }
  const TChartHeaderBytes clipboard = [] {
    TChartHeader header = SampleHeader();
    header.PicturePath = QStringLiteral("clipboard");
    return app::EncodeChartHeader(header);
  }();
  // Each ASCII character is followed by a zero high byte.
  const uint8_t expected[] = {'c', 0, 'l', 0, 'i', 0, 'p', 0, 'b', 0, 'o', 0, 'a', 0, 'r', 0, 'd', 0};
  EXPECT_EQ(std::memcmp(clipboard.data() + 46, expected, sizeof expected), 0);
}

TEST(ChartHeader, ReadsBackEveryField) {
  const TChartHeader written = SampleHeader();
  const TChartHeaderBytes bytes = app::EncodeChartHeader(written);
  const auto read = app::DecodeChartHeader(bytes.data(), bytes.size());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->BuildNumber, 1003);
  EXPECT_EQ(read->PanelVisible, false);
  EXPECT_EQ(read->X1, written.X1);
  EXPECT_EQ(read->Y1, written.Y1);
  EXPECT_EQ(read->X2, written.X2);
  EXPECT_EQ(read->Y2, written.Y2);
  EXPECT_EQ(read->FirstRowY, written.FirstRowY);
  EXPECT_EQ(read->PicturePath, written.PicturePath);
}

TEST(ChartHeader, PanelFlagIsItsLowestByte) {
  const struct {
    int32_t stored;
    bool shown;
  } cases[] = {{0, false}, {1, true}, {0x100, false}, {0x1FF, true}, {-1, true}};
  for (const auto& c : cases) {
    TChartHeaderBytes bytes = app::EncodeChartHeader(SampleHeader());
    PutInt32(bytes, 18, c.stored);
    EXPECT_EQ(app::DecodeChartHeader(bytes.data(), 512)->PanelVisible, c.shown) << c.stored;
  }
}

TEST(ChartHeader, IsRecognisedBySignatureAndPositiveBuild) {
  const struct {
    const char* signature;
    int32_t build;
    bool recognised;
  } cases[] = {
      {"QUENLIVARSTATE", 1003, true},  {"QUENLIVARSTATE", 1, true},
      {"QUENLIVARSTATE", 1004, true},  {"QUENLIVARSTATE", 0, false},
      {"QUENLIVARSTATE", -1, false},   {"quenlivarstate", 1003, false},
      {"QUENLIVARSTATF", 1003, false}, {"PICTUREVIEWSTAT", 1003, false},
  };
  // The signature must match all 14 bytes exactly, letter case included, and only the first 14
  // characters of each case string are copied in. The build must be above zero, and a build higher
  // than 1003 is still accepted.
  for (const auto& c : cases) {
    TChartHeaderBytes bytes = app::EncodeChartHeader(SampleHeader());
    std::memcpy(bytes.data(), c.signature, 14);
    PutInt32(bytes, 14, c.build);
    const auto read = app::DecodeChartHeader(bytes.data(), 512);
    EXPECT_EQ(read.has_value(), c.recognised) << c.signature << " " << c.build;
    if (read) {
      EXPECT_EQ(read->BuildNumber, c.build);
    }
  }
}

TEST(ChartHeader, CutShortAtAnyFieldIsNotRecognised) {
  TChartHeader header = SampleHeader();
  header.PicturePath = QStringLiteral("clipboard");
  const TChartHeaderBytes bytes = app::EncodeChartHeader(header);
  // The header with a 9-unit path ends at 46 + 18 = 64. Every shorter count is rejected, including
  // counts that end inside the path.
  const int complete = 46 + 18;
  for (int count = 0; count < complete; ++count)
    EXPECT_FALSE(app::DecodeChartHeader(bytes.data(), count).has_value()) << count;
  // Decoding needs only as many bytes as the path length calls for, not all 512.
  EXPECT_TRUE(app::DecodeChartHeader(bytes.data(), complete).has_value());
}

TEST(ChartHeader, OddNegativeOrOversizedPathLengthsStayInsideTheHeader) {
  // An odd length drops its last byte, so 3 gives 1 unit and 1 gives 0. A negative length gives an
  // empty path. 466 is the most that fits between byte 46 and byte 512 and gives 233 units. Any
  // length above 466 gives an empty path instead of reading past the header.
  const struct {
    int32_t length;
    int units;  // -1: the path is empty
  } cases[] = {
      {3, 1},     {1, 0},    {-2, -1}, {std::numeric_limits<int32_t>::min(), -1}, {466, 233},
      {467, -1}, {1000, -1}, {std::numeric_limits<int32_t>::max(), -1},
  };
  for (const auto& c : cases) {
    TChartHeaderBytes bytes = app::EncodeChartHeader(SampleHeader());
    // Filling the path area with 'a' makes every unit that is read show up in the path's size.
    for (int offset = 46; offset < 512; ++offset) bytes[offset] = 'a';
    PutInt32(bytes, 42, c.length);
    const auto read = app::DecodeChartHeader(bytes.data(), 512);
    ASSERT_TRUE(read.has_value()) << c.length;
    EXPECT_EQ(read->PicturePath.size(), c.units < 0 ? 0 : c.units) << c.length;
  }
}

TEST(ChartHeader, ExclusiveEdgeNeverOverflows) {
  const struct {
    int32_t inclusive;
    int32_t exclusive;
  } cases[] = {
      {0, 1},
      {-1, 0},
      {398, 399},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1},
  };
  // ExclusiveEdge adds 1 to an inclusive edge, except at the int32 maximum, which stays as it is
  // instead of wrapping to the minimum.
  for (const auto& c : cases) EXPECT_EQ(app::ExclusiveEdge(c.inclusive), c.exclusive) << c.inclusive;
}

TEST(ChartFileNames, ExtensionRules) {
  const struct {
    const char* name;
    const char* extension;
    const char* asChart;
    bool isChart;
  } cases[] = {
      {"/charts/owl.png", ".png", "/charts/owl.chart", false},
      {"/charts/owl", "", "/charts/owl.chart", false},
      {"/charts.old/owl", "", "/charts.old/owl.chart", false},
      {"owl.tar.gz", ".gz", "owl.tar.chart", false},
      {"clipboard", "", "clipboard.chart", false},
      {"", "", ".chart", false},
      {"/charts/owl.chart", ".chart", "/charts/owl.chart", true},
      {"/charts/OWL.CHART", ".CHART", "/charts/OWL.chart", true},
      {"/charts/owl.Chart", ".Chart", "/charts/owl.chart", true},
      {"/charts/owl.chart.png", ".png", "/charts/owl.chart.chart", false},
      {"/charts/owl.charts", ".charts", "/charts/owl.chart", false},
  };
  // ExtractFileExt returns the last dot and what follows it, but only within the last path
  // component, so "/charts.old/owl" has no extension. ChangeFileExt replaces that part with
  // ".chart", or appends ".chart" when there is none. IsChartFileName accepts ".chart" in any
  // letter case, but not ".charts".
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(app::ExtractFileExt(name), QString::fromUtf8(c.extension)) << c.name;
    EXPECT_EQ(app::ChangeFileExt(name, QStringLiteral(".chart")), QString::fromUtf8(c.asChart))
        << c.name;
    EXPECT_EQ(app::IsChartFileName(name), c.isChart) << c.name;
  }
}

}  // namespace
