// The list of readable formats that feeds the open dialog, and the
// extension test.

#include <gtest/gtest.h>

#include <QSet>

#include "imageview/io/imageio.h"

namespace iv {
namespace {

TEST(FormatFilters, StartWithOurOwnReadersInAFixedOrder) {
  const QStringList filters = TImageIO::FormatFilters();
  ASSERT_GE(filters.size(), 3);
  EXPECT_EQ(filters[0], "JPEG (*.jpg *.jpeg *.jpe *.jfif)");
  EXPECT_EQ(filters[1], "PNG (*.png)");
  EXPECT_EQ(filters[2], "JPEG 2000 (*.jp2 *.j2k *.jpc *.j2c)");
  EXPECT_EQ(filters, TImageIO::FormatFilters());
}

TEST(FormatFilters, ListTheFormatsQtReadsHere) {
  const QStringList filters = TImageIO::FormatFilters();
  for (const char* entry : {"BMP (*.bmp)", "GIF (*.gif)", "TIFF (*.tif *.tiff)",
                            "PNM (*.pbm *.pgm *.ppm *.pnm)", "WebP (*.webp)", "TGA (*.tga)"})
    EXPECT_TRUE(filters.contains(QString::fromLatin1(entry))) << entry;
  EXPECT_LT(filters.indexOf("BMP (*.bmp)"), filters.indexOf("TIFF (*.tif *.tiff)"));
}

// Every readable extension is in exactly one entry, once, in lower case.
TEST(FormatFilters, CoverEveryReadableExtensionOnce) {
  const QStringList extensions = TImageIO::ReadableExtensions();
  EXPECT_EQ(QSet<QString>(extensions.begin(), extensions.end()).size(), extensions.size());
  QStringList patterns;
  for (const QString& filter : TImageIO::FormatFilters()) {
    const qsizetype open = filter.indexOf('(');
    ASSERT_TRUE(open > 0 && filter.endsWith(')')) << filter.toStdString();
    patterns += filter.mid(open + 1, filter.size() - open - 2).split(' ');
  }
  QStringList expected;
  for (const QString& extension : extensions) {
    EXPECT_EQ(extension, extension.toLower());
    expected += "*." + extension;
  }
  EXPECT_EQ(patterns, expected);
}

TEST(IsReadable, ChoosesByTheLastExtensionOfTheFileName) {
  const struct {
    const char* name;
    bool readable;
  } cases[] = {
      {"/charts/owl.png", true},
      {"OWL.PNG", true},
      {"a.JpEg", true},
      {"b.jfif", true},
      {"c.j2c", true},
      {"d.pnm", true},
      {"e.TIFF", true},
      {"owl.chart", false},
      {"owl", false},
      {"owl.xyz", false},
      {"pictures.png/owl", false},
      {"owl.png.txt", false},
      {"owl.", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TImageIO::IsReadable(c.name), c.readable) << c.name;
}

}  // namespace
}  // namespace iv
