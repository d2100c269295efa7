// The row band: the default band, rows counted from the first row, keeping
// the band in sight, the row caption, the step sound and the band commands.
#include "app_test_support.h"

#include "platform/stepsound.h"
#include "skin/titlebar.h"

#include <QAction>
#include <QFile>

#include <algorithm>

namespace {

using apptest::MainFormTest;

class BandTest : public MainFormTest {
 protected:
  iv::TImageView& View() { return form->View(); }
  // A band of the picture's width less one column, `h` rows from `top`.
  void SetBand(int top, int h) { View().Select(0, top, View().IVBitmap()->Width() - 1, top + h); }
  int BandTop() { return View().SelectedRect().y; }
  skin::TTitleBarItem& RowItem() { return form->TitleBar1->Items(app::TMainForm::kRowItem); }
  int Plays() const { return form->StepSound().PlayCount(); }
  // A short silent WAV file in the program folder.
  void WriteStepSound() {
    QFile file(ProgramFile(QStringLiteral("updown.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written as this header (without the NUL the string literal adds) followed by 8
    // zero bytes.
    const char header[] =
        "RIFF\x2C\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0"
        "data\x08\0\0\0";
    file.write(header, sizeof header - 1);
    file.write(QByteArray(8, '\0'));
  }
};

struct DefaultBandCase {
  int width, height;
  double zoom;
  iv::TIVBox band;
  int wantedViewY;  // before the view's clamping
};

TEST_F(BandTest, DefaultBandSitsOnePixelAboveTheBottomAndComesIntoSight) {
  // Each band is x, y, width, height. A 500 x 400 picture gets the band at 366 with 33 rows,
  // ending at 399, one above the bottom. A picture only 30 high gets a band from 0 that is 29
  // high.
  const DefaultBandCase cases[] = {
      {500, 400, 100.0, {0, 366, 499, 33}, 366},
      {500, 400, 200.0, {0, 366, 499, 33}, 732},
      {500, 30, 100.0, {0, 0, 499, 29}, 0},
  };
  for (const DefaultBandCase& c : cases) {
    SetPicture(c.width, c.height);
    View().SetZoom(c.zoom);
    View().SetViewY(0);
    form->ResetSelection();
    EXPECT_EQ(View().SelectedRect(), c.band) << c.height << " at " << c.zoom;
    // The wanted offset is the band top in screen pixels (366 at 100 %, 732 at 200 %), capped by
    // the view's maximum.
    EXPECT_EQ(View().ViewY(), std::min(c.wantedViewY, View().MaxViewY())) << c.zoom;
  }
}

TEST_F(BandTest, DefaultBandOnTheEmptyViewSelectsNothing) {
  View().ResetState();
  form->ResetSelection();
  EXPECT_FALSE(View().Selected());
  // With no picture, the selection is left at the no-selection marker, and the second column stays
  // 0.
  EXPECT_EQ(View().SelX1(), iv::kNoSelection);
  EXPECT_EQ(View().SelX2(), 0);
}

struct RowCase {
  int32_t row;
  int expectedTop;
};

TEST_F(BandTest, GoToRowCountsRowsUpwardsFromTheFirstRow) {
  // With the first row at 100 and a 33-high band, row n's top is 100 - (n - 1) * 33. So row 3
  // gives 34, and row 4 gives 1.
  const RowCase cases[] = {
      {1, 100}, {3, 34}, {4, 1},
      {5, 67},   // top -32: refused
      {-1, 1},   // the top-most whole row: 100 div 33 + 1 = 4
      {0, 67},   // no row 0
      {2, 67},   // already there
  };
  SetPicture(500, 400);
  form->FFirstRowY = 100;
  for (const RowCase& c : cases) {
    SetBand(67, 33);
    form->GoToRow(c.row);
    EXPECT_EQ(BandTop(), c.expectedTop) << "row " << c.row;
    EXPECT_EQ(View().SelectedRect().height, 33) << "row " << c.row;
  }
}

TEST_F(BandTest, GoToRowWithoutFirstRowOrToTheSameRowDoesNothing) {
  WriteStepSound();
  SetPicture(500, 400);
  SetBand(67, 33);
  // FFirstRowY is still unset here, so the band must not move.
  form->GoToRow(1);
  EXPECT_EQ(BandTop(), 67);

  form->FFirstRowY = 100;
  RowItem().SetCaption(QStringLiteral("unchanged"));
  // The band at 67 already is row 2, so neither the caption nor the sound should change.
  form->GoToRow(2);
  EXPECT_EQ(RowItem().Caption(), QStringLiteral("unchanged"));
  EXPECT_EQ(Plays(), 0);

  form->GoToRow(1);
  EXPECT_EQ(BandTop(), 100);
  EXPECT_EQ(RowItem().Caption(), QStringLiteral("Ряд: 1"));
  EXPECT_EQ(Plays(), 1);
}

struct CaptionCase {
  int top;
  const char* caption;
};

TEST_F(BandTest, RowCaptionTruncatesTowardZero) {
  // The caption shows (FFirstRowY - top) / 33 + 1 with C++ division. Top 132 gives -32 / 33 = 0,
  // so row 1. Top 133 gives -33 / 33 = -1, so row 0.
  const CaptionCase cases[] = {
      {100, "Ряд: 1"}, {67, "Ряд: 2"}, {68, "Ряд: 1"},   {132, "Ряд: 1"},
      {133, "Ряд: 0"}, {166, "Ряд: -1"}, {1, "Ряд: 4"},
  };
  SetPicture(500, 400);
  form->FFirstRowY = 100;
  for (const CaptionCase& c : cases) {
    SetBand(c.top, 33);
    form->UpdateRowCaption();
    EXPECT_EQ(RowItem().Caption(), QString::fromUtf8(c.caption)) << c.top;
    EXPECT_TRUE(RowItem().Visible());
  }
}

TEST_F(BandTest, RowItemIsHiddenWithoutFirstRowYetRewritten) {
  SetPicture(500, 400);
  SetBand(100, 33);
  // -1 stands for no first row marked.
  form->FFirstRowY = -1;
  RowItem().SetCaption(QStringLiteral("old"));
  form->UpdateRowCaption();
  EXPECT_FALSE(RowItem().Visible());
  EXPECT_EQ(RowItem().Caption(), QStringLiteral("Ряд: -2"));  // (-1 - 100) / 33 + 1
}

struct VisibleCase {
  double zoom;
  int outerHeight;
  int viewY;
  int top, h;
  int expectedViewY;
};

TEST_F(BandTest, EnsureSelectionVisibleCentresABandOutOfSight) {
  const VisibleCase cases[] = {
      {200.0, 300, 0, 400, 33, 683},   // (400 - 58.5) / 0.5
      {100.0, 301, 0, 400, 34, 266},   // 266.5: halves to even
      {100.0, 301, 0, 401, 34, 268},   // 267.5
      {100.0, 300, 0, 266, 34, 0},     // exclusive bottom on the view's bottom: in sight
      {100.0, 300, 0, 280, 34, 147},   // top in sight, bottom out: (280 - 133)
      {200.0, 300, 100, 190, 33, 263}, // half below at 200 %: (190 - 58.5) / 0.5
      {100.0, 300, 100, 100, 34, 100}, // top on the view's top: in sight
      {100.0, 300, 200, 20, 34, 0},    // above the view; a negative offset becomes 0
      {50.0, 300, 0, 700, 33, 208},    // (700 - 283.5) / 2 = 208.25
  };
  // A band out of sight is centred: (band top + h / 2) * zoom - outer height / 2, rounded. For
  // example, (400 + 17) - 150.5 = 266.5.
  for (const VisibleCase& c : cases) {
    SetPicture(500, 1000, 734, c.outerHeight);
    View().SetZoom(c.zoom);
    View().SetViewY(c.viewY);
    // The starting offset is also capped, so a case that asks for more than the maximum starts
    // from the maximum.
    ASSERT_EQ(View().ViewY(), std::min(c.viewY, View().MaxViewY()));
    SetBand(c.top, c.h);
    form->EnsureSelectionVisible();
    EXPECT_EQ(View().ViewY(), std::min(c.expectedViewY, View().MaxViewY()))
        << c.zoom << " top " << c.top;
  }
}

TEST_F(BandTest, StepSoundPlaysOnlyWithTheSwitchOnAndTheFilePresent) {
  SetPicture(500, 400);
  form->FFirstRowY = 100;
  SetBand(100, 33);
  // No updown.wav exists yet in the program folder.
  form->GoToRow(2);
  EXPECT_EQ(Plays(), 0) << "no updown.wav";

  WriteStepSound();
  form->GoToRow(3);
  EXPECT_EQ(Plays(), 1);
  EXPECT_EQ(form->StepSound().LastPlayed(), ProgramFile(QStringLiteral("updown.wav")));

  // The sound action is a checkable switch; triggering it turns it from on to off.
  form->ActionSound->trigger();
  EXPECT_FALSE(form->ActionSound->isChecked());
  form->GoToRow(1);
  EXPECT_EQ(Plays(), 1) << "switched off";

  form->ActionSound->trigger();
  EXPECT_TRUE(form->ActionSound->isChecked());
  form->GoToRow(2);
  EXPECT_EQ(Plays(), 2);

  ASSERT_TRUE(QFile::remove(ProgramFile(QStringLiteral("updown.wav"))));
  form->GoToRow(3);
  EXPECT_EQ(Plays(), 2) << "the file is looked for at every step";
}

TEST_F(BandTest, MarkingTakesTheBandTopAndShowsRowOne) {
  SetPicture(500, 400);
  SetBand(250, 33);
  form->ActionMarkAsFirstRow->trigger();
  EXPECT_EQ(form->FFirstRowY, 250);
  EXPECT_TRUE(RowItem().Visible());
  EXPECT_EQ(RowItem().Caption(), QStringLiteral("Ряд: 1"));

  View().ResetState();  // nothing selected
  // Called directly, because with nothing selected the action may not be enabled. The top of an
  // empty selection is taken as the first row, 0.
  form->ActionMarkAsFirstRowExecute();
  EXPECT_EQ(form->FFirstRowY, 0);
}

TEST_F(BandTest, FullWidthBandKeepsTopAndHeight) {
  SetPicture(800, 400);
  View().Select(100, 50, 300, 90);
  // The band is widened to the full width less one column, and its rows stay as they were.
  form->MaxSelectWidthAction->trigger();
  EXPECT_EQ(View().SelX1(), 0);
  EXPECT_EQ(View().SelX2(), 798);
  EXPECT_EQ(View().SelY1(), 50);
  EXPECT_EQ(View().SelY2(), 89);
}

TEST_F(BandTest, ResetCommandPlacesTheDefaultBand) {
  SetPicture(500, 400);
  SetBand(10, 5);
  form->ResetSelAction->trigger();
  EXPECT_EQ(View().SelectedRect(), (iv::TIVBox{0, 366, 499, 33}));
}

TEST_F(BandTest, RowMenuItemGoesToItsRow) {
  SetPicture(500, 1000);
  form->FFirstRowY = 900;
  SetBand(900, 33);
  // Item 24 stands for row 25: 900 - 24 * 33 = 108.
  form->RowsPopupMenuItems().at(24)->trigger();
  EXPECT_EQ(BandTop(), 900 - 24 * 33);
  EXPECT_EQ(RowItem().Caption(), QStringLiteral("Ряд: 25"));
}

}  // namespace
