// Controls widened to fit their captions: what the style leaves inside a
// button's frame holds the caption as its font measures it.
#include "skin/skin.h"
#include "skin/textfit.h"
#include "tests/common/qtapplication.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace {

// The room the style gives a button's caption.
QRect CaptionRoom(const QPushButton& button) {
  // The option is built as the button builds it for painting, including the default-button
  // feature, since a default button may get a different content rect.
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

struct CaptionCase {
  const char* caption;
  bool skinned;
  bool isDefault;
};

TEST(FitTexts, AButtonHoldsItsWholeCaption) {
  qvtest::EnsureApplication();
  const CaptionCase cases[] = {
      {"Больше не показывать это сообщение", true, true},
      {"Больше не показывать это сообщение", false, false},
      {"Закрыть", true, false},
  };
  for (const CaptionCase& c : cases) {
    const QString caption = QString::fromUtf8(c.caption);
    SCOPED_TRACE(c.caption);
    // The skin is applied to the whole application; the style sheet is cleared at the end of each
    // case so the next case starts unskinned.
    if (c.skinned) skin::ApplySkin(*qApp);
    QWidget window;
    window.setFixedSize(120, 60);
    auto* button = new QPushButton(caption, &window);
    // Designed at x = 10 and 75 wide in a 120-wide window; the checks below expect the same
    // 10-pixel margin on the right after fitting.
    button->setGeometry(10, 20, 75, 25);
    button->setDefault(c.isDefault);
    skin::FitTexts(window);

    // Polishing first makes the font measured the one the style gives the button.
    button->ensurePolished();
    const int captionWidth = QFontMetrics(button->font()).horizontalAdvance(caption);
    EXPECT_GE(CaptionRoom(*button).width(), captionWidth);
    EXPECT_GE(button->width(), 75) << "the designed width is the least";
    EXPECT_LE(button->geometry().right() + 10, window.width() - 1) << "the window grew with it";
    qApp->setStyleSheet(QString());
  }
}

}  // namespace
