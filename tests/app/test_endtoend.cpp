// The window driven as a user drives it: key events with physical keys, a
// start with a picture, the chart read back by a second window, and what
// the shown window draws.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPixmap>
#include <optional>

#include "app/chartfile.h"
#include "app_test_support.h"
#include "imageview/widget/imageviewwidget.h"
#include "skin/titlebar.h"

namespace {

using apptest::MainFormTest;

// XKB key codes of the physical keys the tests press.
constexpr quint32 kScan1 = 10;
constexpr quint32 kScan3 = 12;
// Sent with Cyrillic characters in the cases below, so O, K and M are matched by their physical
// key and not by the letter the layout types.
constexpr quint32 kScanO = 32;
constexpr quint32 kScanK = 45;
constexpr quint32 kScanM = 58;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// Runs the window that MainFormTest builds; the helpers read the view's band (its selected
// rectangle) and the row caption of the title bar.
class EndToEndTest : public MainFormTest {
 protected:
  iv::TImageView& View() { return form->View(); }
  iv::TIVBox Band() { return View().SelectedRect(); }
  QString RowCaption() { return form->TitleBar1->Items(app::TMainForm::kRowItem).Caption(); }

  // Sends a key event to the window as the keyboard would.
  bool Send(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0) {
    // The native virtual key and modifiers are 0. The event starts unaccepted, so isAccepted
    // afterwards tells whether the window took it.
    QKeyEvent event(type, qtKey, modifiers, scanCode, 0, 0);
    event.setAccepted(false);
    QCoreApplication::sendEvent(form.get(), &event);
    return event.isAccepted();
  }
  bool Release(int qtKey, Qt::KeyboardModifiers modifiers = kNone, quint32 scanCode = 0) {
    return Send(QEvent::KeyRelease, qtKey, modifiers, scanCode);
  }
};

// The one outcome each case expects. Every case checks all three, so a key that opens, fits or
// widens when it should not also fails.
enum class Effect { Open, Fit, FullWidth };

struct LetterKeyCase {
  const char* name;
  int qtKey;  // what the layout types
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  Effect effect;
};

TEST_F(EndToEndTest, LetterKeysOKAndMActWithoutModifierInAnyLayout) {
  const LetterKeyCase cases[] = {
      {"O", Qt::Key_O, kNone, kScanO, Effect::Open},
      {"O typing Щ", int(u'Щ'), kNone, kScanO, Effect::Open},
      {"F2", Qt::Key_F2, kNone, 0, Effect::Open},
      {"K", Qt::Key_K, kNone, kScanK, Effect::Fit},
      {"K typing Л", int(u'Л'), kNone, kScanK, Effect::Fit},
      {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, kScanK, Effect::Fit},
      {"M", Qt::Key_M, kNone, kScanM, Effect::FullWidth},
      {"M typing Ь", int(u'Ь'), kNone, kScanM, Effect::FullWidth},
  };
  for (const LetterKeyCase& c : cases) {
    // Each case starts from a fresh 500 x 400 picture at 100 % with a narrow band at y 100, so no
    // earlier case's zoom or band carries over.
    SetPicture(500, 400, 200, 100);
    View().SetZoom(100.0);
    View().Select(50, 100, 200, 133);
    dialogs->log.clear();

    EXPECT_TRUE(Send(QEvent::KeyPress, c.qtKey, c.modifiers, c.scanCode)) << c.name;
    // Each check compares a condition with whether the case expects that effect, so one line
    // covers both the case that must act and the cases that must not.
    EXPECT_EQ(dialogs->log == QStringList{QStringLiteral("open")}, c.effect == Effect::Open)
        << c.name;
    EXPECT_EQ(View().ZoomX() == View().WholePictureZoom(), c.effect == Effect::Fit) << c.name;
    // Fit must move the zoom away from 100 %, and the other keys must leave it there.
    EXPECT_NE(View().ZoomX() == 100.0, c.effect == Effect::Fit) << c.name;
    const iv::TIVBox fullWidth{0, 100, 499, 33};
    EXPECT_EQ(Band() == fullWidth, c.effect == Effect::FullWidth) << c.name;
    // No key here moves the band vertically; full width only widens it to span columns 0..499.
    EXPECT_EQ(Band().y, 100) << c.name;
  }
}

TEST_F(EndToEndTest, StartWithAPictureStepTheBandCloseAndReopen) {
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(300, 200));
  form->FormShow(picture);
  ASSERT_EQ(View().IVBitmap()->Width(), 300);
  // The default band: 33 rows, one pixel above the bottom.
  ASSERT_EQ(Band(), (iv::TIVBox{0, 166, 299, 33}));

  // Each Up release moves the band one row of 33 pixels: 166, then 133, then 100.
  EXPECT_TRUE(Release(Qt::Key_Up));
  EXPECT_TRUE(Release(Qt::Key_Up));
  EXPECT_EQ(Band().y, 100);
  // Shift+1 marks the first row on the press; its release is no row key.
  EXPECT_TRUE(Send(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, kScan1));
  EXPECT_FALSE(Release(Qt::Key_Exclam, Qt::ShiftModifier, kScan1));
  EXPECT_FALSE(Release(Qt::Key_Shift, Qt::ShiftModifier));
  EXPECT_EQ(form->FFirstRowY, 100);
  EXPECT_EQ(RowCaption(), QStringLiteral("Ряд: 1"));
  // Down steps back one row, 100 to 133, even with the first row marked.
  EXPECT_TRUE(Release(Qt::Key_Down));
  EXPECT_EQ(Band().y, 133);
  // Row 3 counts upward from the first row at 100: 100 - 2 * 33 = 34, and the caption follows.
  EXPECT_TRUE(Release(Qt::Key_3, kNone, kScan3));
  EXPECT_EQ(Band().y, 34);
  EXPECT_EQ(RowCaption(), QStringLiteral("Ряд: 3"));
  // The zoom is kept to compare with the window that reopens the chart.
  EXPECT_TRUE(Release(Qt::Key_Plus, Qt::KeypadModifier));
  const double zoom = View().ZoomX();
  EXPECT_GT(zoom, 100.0);

  // Closing saves the chart; the header read back must hold the band, the first row and the
  // picture's path.
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(dialogs->errors.isEmpty()) << qPrintable(dialogs->errors.join('\n'));
  const QString chart = ProgramFile(QStringLiteral("owl.chart"));
  QFile file(chart);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Only the header's bytes are decoded. Y1 and Y2 are the band's top and bottom rows: 34 and 34 +
  // 33 - 1 = 66.
  const QByteArray bytes = file.read(app::kChartHeaderSize);
  const std::optional<app::TChartHeader> header =
      app::DecodeChartHeader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->Y1, 34);
  EXPECT_EQ(header->Y2, 66);
  EXPECT_EQ(header->FirstRowY, 100);
  EXPECT_EQ(header->PicturePath, picture);

  // A second window, as at the next start with the chart.
  QFile::remove(picture);
  CreateForm();
  form->FormShow(chart);
  EXPECT_TRUE(dialogs->errors.isEmpty()) << qPrintable(dialogs->errors.join('\n'));
  EXPECT_EQ(View().IVBitmap()->Width(), 300) << "the chart carries the picture";
  EXPECT_EQ(View().IVBitmap()->Height(), 200);
  // The band comes back from Y1 and Y2 of the header, full width.
  EXPECT_EQ(Band(), (iv::TIVBox{0, 34, 299, 33}));
  EXPECT_EQ(form->FFirstRowY, 100);
  EXPECT_EQ(form->FLastPictureFilename, picture);
  EXPECT_DOUBLE_EQ(View().ZoomX(), zoom);
  EXPECT_EQ(RowCaption(), QStringLiteral("Ряд: 3"));
  EXPECT_TRUE(form->TitleBar1->Items(app::TMainForm::kRowItem).Visible());
  EXPECT_EQ(form->TitleBar1->Items(app::TMainForm::kTitleItem).Caption(),
            QStringLiteral("owl.chart : Квенливар, 1.3"));
}

TEST_F(EndToEndTest, ShownWindowDrawsTheBandTheDarkeningAndTheTitle) {
  // A pixel outside the band may show only one of these two colours.
  const QRgb colour = qRgb(200, 40, 40);
  const QRgb darkening = qRgb(97, 97, 97);
  QImage image(200, 150, QImage::Format_RGB888);
  image.fill(colour);
  form->FormShow(WritePicture(QStringLiteral("red.png"), image));
  // Processing events lets the window lay itself out and paint before the band is checked and the
  // window grabbed. The default band on 150 rows is 150 - 1 - 33 = 116.
  QCoreApplication::processEvents();
  ASSERT_EQ(Band(), (iv::TIVBox{0, 116, 199, 33}));
  ASSERT_DOUBLE_EQ(View().ZoomX(), 100.0);

  const QImage shot = form->grab().toImage();
  // The window pixel that shows picture pixel (x, y).
  auto at = [&](int x, int y) {
    // Adding 0.5 takes the centre of the picture pixel, so the truncated window coordinate falls
    // inside the window pixel that shows it.
    const QPoint client(int(View().BitmapToClientX(x + 0.5)), int(View().BitmapToClientY(y + 0.5)));
    // The viewport point is mapped into the form, because the grab is of the whole window.
    return shot.pixel(form->ImageView1->viewport()->mapTo(form.get(), client));
  };
  // Inside the band the picture shows unchanged.
  for (const QPoint p : {QPoint(60, 125), QPoint(61, 125), QPoint(100, 132), QPoint(101, 140)})
    EXPECT_EQ(at(p.x(), p.y()), colour) << p.x() << "," << p.y();
  // Outside it every second pixel is darkened, in a checkerboard.
  for (const QPoint p : {QPoint(100, 50), QPoint(20, 10), QPoint(150, 100)}) {
    // The pattern is a checkerboard: the horizontal and vertical neighbours differ and the
    // diagonal one matches.
    const QRgb here = at(p.x(), p.y());
    EXPECT_TRUE(here == colour || here == darkening) << p.x() << "," << p.y();
    EXPECT_NE(at(p.x() + 1, p.y()), here) << p.x() << "," << p.y();
    EXPECT_NE(at(p.x(), p.y() + 1), here) << p.x() << "," << p.y();
    EXPECT_EQ(at(p.x() + 1, p.y() + 1), here) << p.x() << "," << p.y();
  }

  // The title item's text is drawn: the same area without it looks different.
  skin::TTitleBar* bar = form->TitleBar1;
  // The item's rectangle is in the title bar's coordinates and is moved into the form's, to match
  // the grabs.
  const QRect titleArea(bar->mapTo(form.get(), bar->ItemRect(app::TMainForm::kTitleItem).topLeft()),
                        bar->ItemRect(app::TMainForm::kTitleItem).size());
  ASSERT_FALSE(titleArea.isEmpty());
  // Clearing the caption and grabbing again: a different area proves that the first grab drew the
  // text.
  bar->Items(app::TMainForm::kTitleItem).SetCaption(QString());
  const QImage withoutText = form->grab().toImage();
  EXPECT_NE(shot.copy(titleArea), withoutText.copy(titleArea));
}

}  // namespace
