/*
 * Checks the text InfoText builds for the main window and the action that shows it. The text is
 * nineteen lines, each ended by a carriage return and with no line feed: the zoom, the band, the
 * bitmap, the view position, the visible area and the two file names. The fixture sets an 800 x
 * 1200 picture at 100 %. Lines splits the text and drops the empty piece after the last return.
 * The locale is set to German before the application starts, so that the zoom line's decimal comma
 * can be checked.
 */
#include "app_test_support.h"

#include <QLocale>
#include <QSet>

namespace {

// The user's locale for this program: German, whose decimal separator is a
// comma, so the zoom line shows that the locale's separator is used.
[[maybe_unused]] const bool kGermanNumbers = [] {
  // This is set during static initialisation, before a test creates the application, so
  // QLocale::system reads it.
  qputenv("LC_ALL", "de_DE.UTF-8");
  return true;
}();

class InfoTest : public apptest::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    SetPicture(800, 1200, 400, 300);
    form->View().SetZoom(100.0);
  }

  QStringList Lines() const {
    const QString text = form->InfoText();
    EXPECT_TRUE(text.endsWith(QLatin1Char('\r')));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    QStringList lines = text.split(QLatin1Char('\r'));
    // The text ends with a carriage return, so splitting leaves an empty last piece; it is dropped
    // here.
    lines.removeLast();
    return lines;
  }
};

TEST_F(InfoTest, ShowsTheNineteenLinesOfTheBandAndTheView) {
  iv::TImageView& view = form->View();
  // Select's second corner lies one past the band: 10..110 by 20..40 shows SelX2 109, SelY2 39, a
  // width of 100 and a height of 20.
  view.Select(10, 20, 110, 40);
  view.SetViewX(50);
  view.SetViewY(100);
  form->FFilename = QStringLiteral("/charts/шарф.chart");
  form->FLastPictureFilename = QStringLiteral("/charts/шарф.png");

  // The visible area is read after the view is scrolled, so the expected lines match what InfoText
  // sees.
  const iv::TIVRect visible = view.VisibleBitmapRect();
  ASSERT_EQ(view.ViewX(), 50);
  ASSERT_EQ(view.ViewY(), 100);
  const QStringList expected = {
      QStringLiteral("Zoom: 100,0%"),
      QStringLiteral("Selected Height: 20"),
      QStringLiteral("Selected Width: 100"),
      QStringLiteral("ClientWidth: %1").arg(view.ClientWidth()),
      QStringLiteral("Bitmap: 800 x 1200"),
      QStringLiteral("VisibleSelection: %1").arg(view.VisibleSelection() ? 1 : 0),
      QStringLiteral("Selected: 1"),
      QStringLiteral("SelX1: 10"),
      QStringLiteral("SelY1: 20"),
      QStringLiteral("SelX2: 109"),
      QStringLiteral("SelY2: 39"),
      QStringLiteral("ViewX: 50"),
      QStringLiteral("ViewY: 100"),
      QStringLiteral("VisibleBitmapRect.X1: %1").arg(visible.x1),
      QStringLiteral("VisibleBitmapRect.Y1: %1").arg(visible.y1),
      QStringLiteral("VisibleBitmapRect.X2: %1").arg(visible.x2),
      QStringLiteral("VisibleBitmapRect.Y2: %1").arg(visible.y2),
      QStringLiteral("ChartFileName: /charts/шарф.chart"),
      QStringLiteral("PictureFileName: /charts/шарф.png"),
  };
  EXPECT_EQ(Lines(), expected);
  // The visible area's four edges differ, so a swapped line would show.
  EXPECT_EQ(QSet<int>({visible.x1, visible.y1, visible.x2, visible.y2}).size(), 4);
}

TEST_F(InfoTest, WithoutSelectionAndFileNames) {
  form->View().DeSelect();
  form->FFilename.clear();
  form->FLastPictureFilename.clear();
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 19);
  // With no selection, the height and width lines report the whole bitmap, and the corners show
  // INT_MAX and 0.
  EXPECT_EQ(lines[1], "Selected Height: 1200");
  EXPECT_EQ(lines[2], "Selected Width: 800");
  EXPECT_EQ(lines[6], "Selected: 0");
  EXPECT_EQ(lines.mid(7, 4), QStringList({"SelX1: 2147483647", "SelY1: 2147483647", "SelX2: 0",
                                          "SelY2: 0"}));
  EXPECT_EQ(lines[17], "ChartFileName: ");
  EXPECT_EQ(lines[18], "PictureFileName: ");
}

TEST_F(InfoTest, ZoomHasOneDecimalWithTheLocalesSeparatorAndNoGrouping) {
  ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
  const struct {
    double zoom;
    const char* line;
  } cases[] = {
      {33.333, "Zoom: 33,3%"},
      {250.0, "Zoom: 250,0%"},
      {1600.0, "Zoom: 1600,0%"},
      {12.96, "Zoom: 13,0%"},
  };
  for (const auto& c : cases) {
    form->View().SetZoom(c.zoom);
    ASSERT_DOUBLE_EQ(form->View().ZoomX(), c.zoom);
    EXPECT_EQ(Lines().value(0), QString::fromLatin1(c.line)) << c.zoom;
  }
}

TEST_F(InfoTest, InfoActionShowsTheTextInAMessageBox) {
  form->FFilename = QStringLiteral("/a.chart");
  form->InfoActionExecute();
  EXPECT_EQ(dialogs->messages, QStringList({form->InfoText()}));
  EXPECT_EQ(form->View().ZoomX(), 100.0);  // it reads and changes nothing
}

}  // namespace
