// The list of readable formats that feeds the open dialog, and the
// extension test.

#include <gtest/gtest.h>

#include <QSet>

#include "imageview/io/imageio.h"
#include "imageview/io/pictureformats.h"

namespace iv {
namespace {

// The first three entries are the program's own readers in a fixed order; the Qt-read formats come
// only after them.
TEST(FormatFilters, StartWithOurOwnReadersInAFixedOrder) {
  const QStringList filters = TImageIO::FormatFilters();
  ASSERT_GE(filters.size(), 3);
  EXPECT_EQ(filters[0], "JPEG (*.jpg *.jpeg *.jpe *.jfif)");
  EXPECT_EQ(filters[1], "PNG (*.png)");
  EXPECT_EQ(filters[2], "JPEG 2000 (*.jp2 *.j2k *.jpc *.j2c)");
  // A second call must give an equal list, so the order cannot depend on how often the list was
  // built.
  EXPECT_EQ(filters, TImageIO::FormatFilters());
}

TEST(FormatFilters, ListTheFormatsQtReadsHere) {
  const QStringList filters = TImageIO::FormatFilters();
  for (const char* entry : {"BMP (*.bmp)", "GIF (*.gif)", "TIFF (*.tif *.tiff)",
                            "PNM (*.pbm *.pgm *.ppm *.pnm)", "WebP (*.webp)", "TGA (*.tga)"})
    EXPECT_TRUE(filters.contains(QString::fromLatin1(entry))) << entry;
  // Only BMP before TIFF is pinned among the Qt entries; the others may shift between themselves.
  EXPECT_LT(filters.indexOf("BMP (*.bmp)"), filters.indexOf("TIFF (*.tif *.tiff)"));
}

// Every readable extension is in exactly one entry, once, in lower case.
TEST(FormatFilters, CoverEveryReadableExtensionOnce) {
  const QStringList extensions = TImageIO::ReadableExtensions();
  // A set drops duplicates, so equal sizes mean ReadableExtensions lists no extension twice.
  EXPECT_EQ(QSet<QString>(extensions.begin(), extensions.end()).size(), extensions.size());
  QStringList patterns;
  for (const QString& filter : TImageIO::FormatFilters()) {
    // For "PNG (*.png)", open is 4 and mid(5, 11 - 4 - 2) gives "*.png"; split(' ') turns "*.jpg
    // *.jpeg *.jpe *.jfif" into four patterns.
    const qsizetype open = filter.indexOf('(');
    // open > 0 needs a name before the parenthesis, and the closing ')' must be the last character
    // so the size arithmetic cuts exactly it.
    ASSERT_TRUE(open > 0 && filter.endsWith(')')) << filter.toStdString();
    patterns += filter.mid(open + 1, filter.size() - open - 2).split(' ');
  }
  QStringList expected;
  for (const QString& extension : extensions) {
    EXPECT_EQ(extension, extension.toLower());
    expected += "*." + extension;
  }
  // Lists, not sets, are compared, so the filters' patterns must follow the extension list's
  // order, and each extension sits in exactly one entry.
  EXPECT_EQ(patterns, expected);
}

// Case is ignored, and only the text after the last dot of the last path part counts:
// "pictures.png/owl" has no extension, "owl.png.txt" is judged by "txt", and "owl." and "" have an
// empty one.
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

// The choice made before the application exists falls on our own readers
// only, and agrees with the full choice wherever it falls.
TEST(ChooseOwnReader, TakesOurOwnFormatsOnlyAndAgreesWithTheFullChoice) {
  // jp2Container is true only for the .jp2 case; .j2k names the same reader without it.
  const struct {
    const char* name;
    std::optional<PictureReader> reader;
    bool jp2Container;
  } cases[] = {
      {"/charts/owl.png", PictureReader::Png, false},
      {"OWL.JPG", PictureReader::Jpeg, false},
      {"a.jfif", PictureReader::Jpeg, false},
      {"b.JP2", PictureReader::Jpeg2000, true},
      {"c.j2k", PictureReader::Jpeg2000, false},
      {"d.bmp", std::nullopt, false},
      {"e.svg", std::nullopt, false},
      {"owl.png.txt", std::nullopt, false},
      {"owl", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const std::optional<ReaderChoice> own = ChooseOwnReader(c.name);
    ASSERT_EQ(own.has_value(), c.reader.has_value()) << c.name;
    // The full choice is compared only where the own choice exists, so cases it refuses, such as
    // BMP, are not checked against ChooseReader.
    if (!own) continue;
    EXPECT_EQ(own->reader, *c.reader) << c.name;
    EXPECT_EQ(own->jp2Container, c.jp2Container) << c.name;
    const std::optional<ReaderChoice> full = ChooseReader(c.name);
    ASSERT_TRUE(full.has_value()) << c.name;
    EXPECT_EQ(full->reader, own->reader) << c.name;
    EXPECT_EQ(full->jp2Container, own->jp2Container) << c.name;
  }
}

}  // namespace
}  // namespace iv
