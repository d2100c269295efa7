/*
 * Tests the notice that announces a new version: its fixed layout and texts, that the given text
 * is shown verbatim, that the window is centred over the main form, that the check box state is
 * reported however the notice closes, and that its link opens only http and https addresses on a
 * left click. ShowNotice queues a zero-delay timer before the blocking ShowNewVersionForm call, so
 * the callback runs inside the notice's modal loop, acts on the notice, then rejects it if still
 * open so the call returns. UrlRecorder takes over the desktop's URL handlers, so an opened
 * address is recorded instead of launched.
 */
#include "app/fNewVersion.h"

#include "app_test_support.h"
#include "skin/textfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

using app::TNewVersionForm;

// Records the addresses that the desktop was asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  UrlRecorder() {
    // Non-web schemes are registered too, so a wrongly opened file, javascript or mailto address
    // lands in `opened` instead of going to the desktop unseen.
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~UrlRecorder() override {
    // Handlers are removed on destruction so no later openUrl call reaches a destroyed recorder.
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }
  QStringList opened;

 public slots:
  void Open(const QUrl& url) { opened << url.toString(); }

 private:
  static constexpr const char* kSchemes[] = {"http", "https", "file", "ftp", "javascript", "mailto"};
};

class NewVersionTest : public apptest::MainFormTest {
 protected:
  // Runs `whileShown` on the notice once it is on screen, then shows it
  // through ShowNewVersionForm; returns what that reports.
  bool ShowNotice(const QString& text, const QString& url,
                  const std::function<void(TNewVersionForm&)>& whileShown) {
    bool ran = false;
    // The timer fires only once an event loop runs, which here is the notice's modal loop, when it
    // is the active modal widget; `ran` and the callback are captured by reference.
    QTimer::singleShot(0, [&] {
      auto* notice = qobject_cast<TNewVersionForm*>(QApplication::activeModalWidget());
      EXPECT_NE(notice, nullptr);
      if (notice) whileShown(*notice);
      ran = true;
      // Closing it whatever the test did.
      if (notice && notice->isVisible()) notice->reject();
    });
    const bool ticked = app::ShowNewVersionForm(form.get(), text, url);
    // Stays false if the call returned without ever running an event loop, so the callback was
    // skipped.
    EXPECT_TRUE(ran);
    return ticked;
  }
};

TEST_F(NewVersionTest, LayoutAndTexts) {
  TNewVersionForm notice(form.get());
  EXPECT_EQ(notice.windowTitle(), QStringLiteral("Новая версия"));
  EXPECT_EQ(notice.minimumSize(), QSize(402, 135));
  EXPECT_EQ(notice.maximumSize(), QSize(402, 135));
  EXPECT_FALSE(notice.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  EXPECT_EQ(notice.InfoLabel->geometry(), QRect(8, 19, 386, 44));
  EXPECT_TRUE(notice.InfoLabel->wordWrap());
  EXPECT_EQ(notice.InfoLabel->font().pixelSize(), 13);
  // The link and the check box keep their designed place and height; their
  // designed width is the least, widened when the font needs it.
  EXPECT_EQ(notice.web1->geometry(),
            QRect(10, 78, std::max(154, skin::TextWidth(*notice.web1)), 13));
  EXPECT_EQ(notice.web1->text(), QStringLiteral("Перейти на сайт программы..."));
  EXPECT_EQ(notice.web1->font().pixelSize(), 11);
  EXPECT_EQ(notice.CheckBox1->geometry(),
            QRect(8, 97, std::max(221, skin::TextWidth(*notice.CheckBox1)), 19));
  EXPECT_EQ(notice.CheckBox1->text(), QStringLiteral("Больше не показывать это сообщение"));
  EXPECT_FALSE(notice.CheckBox1->isChecked());
  EXPECT_EQ(notice.Button1->geometry(), QRect(309, 102, 75, 25));
  EXPECT_EQ(notice.Button1->text(), QStringLiteral("Закрыть"));

  // The close button has the focus; the check box comes first in tab order.
  EXPECT_EQ(notice.focusWidget(), notice.Button1);
  QList<QWidget*> tabOrder;
  // Walks the focus chain once round, from the dialog back to itself, keeping only widgets that
  // take Tab focus; the label and the link drop out.
  for (QWidget* w = notice.nextInFocusChain(); w != &notice; w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus) tabOrder << w;
  }
  EXPECT_EQ(tabOrder, (QList<QWidget*>{notice.CheckBox1, notice.Button1}));
}

TEST_F(NewVersionTest, ShowsTheTextAsPlainTextCentredOverTheWindow) {
  form->setGeometry(40, 60, 734, 410);
  form->show();
  // Bold and image markup that must come out as literal characters, which proves the label does
  // not render rich text.
  const QString text = QStringLiteral("Доступна новая версия программы <b>1.4</b><img src=x>");
  ShowNotice(text, QStringLiteral("http://example.org/q"), [&](TNewVersionForm& notice) {
    EXPECT_EQ(notice.InfoLabel->text(), text);
    EXPECT_EQ(notice.InfoLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(notice.web1->Url(), QStringLiteral("http://example.org/q"));
    EXPECT_EQ(notice.web1->text(), QStringLiteral("Перейти на сайт программы..."));
    // Up to 4 pixels of combined offset are allowed, e.g. (2,-2) passes and (3,2) fails.
    const QPoint offset = notice.geometry().center() - form->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
  });
}

TEST_F(NewVersionTest, ReportsTheCheckBoxHoweverTheNoticeCloses) {
  const struct {
    const char* name;
    bool tick;
    bool byButton;
  } cases[] = {
      {"ticked, close button", true, true},
      {"ticked, window's close box", true, false},
      {"not ticked, close button", false, true},
  };
  for (const auto& c : cases) {
    int result = -1;
    // An empty url leaves the link out of play; only the check box and the way of closing vary.
    const bool ticked = ShowNotice(QStringLiteral("x"), QString(), [&](TNewVersionForm& notice) {
      if (c.tick) QTest::mouseClick(notice.CheckBox1, Qt::LeftButton);
      if (c.byButton) QTest::mouseClick(notice.Button1, Qt::LeftButton);
      else notice.close();
      // Read inside the callback, while the notice still exists and before ShowNotice rejects it.
      result = notice.result();
    });
    EXPECT_EQ(ticked, c.tick) << c.name;
    // The close button accepts and the close box rejects, yet the ticked state is reported the
    // same in both cases.
    EXPECT_EQ(result, c.byButton ? QDialog::Accepted : QDialog::Rejected) << c.name;
  }
}

TEST(IsWebAddress, OnlyHttpAndHttpsAddresses) {
  const struct {
    const char* url;
    bool web;
  } cases[] = {
      {"http://quenlivar.example/download", true},
      {"HTTPS://quenlivar.example/", true},
      {"  https://quenlivar.example/a b  ", true},
      {"", false},
      {"quenlivar.example", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://quenlivar.example/", false},
      {"mailto:a@quenlivar.example", false},
      {"http://", false},
      {"/usr/bin/xterm", false},
  };
  // Leading and trailing spaces are tolerated, while a scheme with no host, a bare host name or a
  // local path are not web addresses.
  for (const auto& c : cases) EXPECT_EQ(skin::IsWebAddress(QString::fromLatin1(c.url)), c.web) << c.url;
}

TEST_F(NewVersionTest, LinkOpensOnlyWebAddressesOnALeftClick) {
  UrlRecorder recorder;
  TNewVersionForm notice(form.get());
  const struct {
    const char* url;
    Qt::MouseButton button;
    const char* opened;
  } cases[] = {
      {"https://quenlivar.example/new", Qt::LeftButton, "https://quenlivar.example/new"},
      {"https://quenlivar.example/new", Qt::RightButton, nullptr},
      {"", Qt::LeftButton, nullptr},
      {"file:///etc/passwd", Qt::LeftButton, nullptr},
      {"javascript:alert(1)", Qt::LeftButton, nullptr},
      {"mailto:a@quenlivar.example", Qt::LeftButton, nullptr},
  };
  for (const auto& c : cases) {
    // Cleared for each case so an address opened earlier does not count again.
    recorder.opened.clear();
    notice.web1->SetUrl(QString::fromLatin1(c.url));
    // Only a press is sent, so the link must act on the press itself and only for the left button.
    QTest::mousePress(notice.web1, c.button);
    // A null `opened` means nothing at all may be passed to the desktop.
    EXPECT_EQ(recorder.opened, c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList())
        << c.url;
  }
}

}  // namespace

#include "test_newversion.moc"
