// The information box: a read-out of the view's and the window's state, one
// value per line.
#include "app/fMain.h"

#include <QLocale>

namespace app {

namespace {

// "%0.1f": one decimal digit, the user's decimal separator, no grouping.
QString OneDecimal(double value) {
  // QString::number always writes a '.' as the decimal point whatever the locale, so 12.25 becomes
  // "12.2" (halves to even); a comma locale then gives "12,2".
  QString text = QString::number(value, 'f', 1);
  const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
  // Only the last point is swapped for the system separator; the text has no grouping to disturb.
  if (point >= 0) text.replace(point, 1, QLocale::system().decimalPoint());
  return text;
}

// Flags appear as "1" or "0".
QString Ordinal(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

QString TMainForm::InfoText() const {
  const iv::TImageView& view = View();
  const QChar cr(u'\r');
  QString text;
  // Each line is label, value and a lone carriage return, with no line feed, so the last line ends
  // in one too.
  const auto line = [&text, cr](const char* label, const QString& value) {
    text += QLatin1String(label) + value + cr;
  };
  const auto number = [](int32_t value) { return QString::number(value); };

  // Only the horizontal zoom is shown, e.g. 150 reads "150.0%" or "150,0%".
  line("Zoom: ", OneDecimal(view.ZoomX()) + QLatin1Char('%'));
  line("Selected Height: ", number(view.SelectedRect().height));
  line("Selected Width: ", number(view.SelectedRect().width));
  line("ClientWidth: ", number(view.ClientWidth()));
  line("Bitmap: ", QStringLiteral("%1 x %2").arg(view.IVBitmap()->Width()).arg(view.IVBitmap()->Height()));
  line("VisibleSelection: ", Ordinal(view.VisibleSelection()));
  line("Selected: ", Ordinal(view.Selected()));
  line("SelX1: ", number(view.SelX1()));
  line("SelY1: ", number(view.SelY1()));
  line("SelX2: ", number(view.SelX2()));
  line("SelY2: ", number(view.SelY2()));
  line("ViewX: ", number(view.ViewX()));
  line("ViewY: ", number(view.ViewY()));
  line("VisibleBitmapRect.X1: ", number(view.VisibleBitmapRect().x1));
  line("VisibleBitmapRect.Y1: ", number(view.VisibleBitmapRect().y1));
  line("VisibleBitmapRect.X2: ", number(view.VisibleBitmapRect().x2));
  line("VisibleBitmapRect.Y2: ", number(view.VisibleBitmapRect().y2));
  line("ChartFileName: ", FFilename);
  line("PictureFileName: ", FLastPictureFilename);
  return text;
}

// The whole read-out goes to the dialogs object, so tests can capture it.
void TMainForm::InfoActionExecute() { Dialogs().ShowMessage(this, InfoText()); }

}  // namespace app
