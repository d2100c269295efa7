// A row key held down on a real X server (Xvfb, keys from xdotool through
// XTest, auto-repeated by the server) moves the band one row, at its
// release. Skipped where Xvfb or xdotool is missing.
#include "app_test_support.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

namespace {

// An X server of the test program's own, started before the application
// connects to it. It ends by itself when the program, its last client, ends.
QString StartXvfb() {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) return {};
  auto* server = new QProcess;  // runs to the end of the program
  server->start(xvfb,
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-terminate"),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!server->waitForStarted(10000)) return {};
  QByteArray number;
  while (!number.endsWith('\n') && server->waitForReadyRead(20000)) number += server->readAll();
  number = number.trimmed();
  return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

class HeldKeyTest : public apptest::MainFormTest {
 protected:
  static void SetUpTestSuite() {
    xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty() || QCoreApplication::instance()) return;
    display = StartXvfb();
    if (display.isEmpty()) return;
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  void SetUp() override {
    if (xdotool.isEmpty() || display.isEmpty()) GTEST_SKIP() << "needs Xvfb and xdotool";
    MainFormTest::SetUp();
  }
  // Runs xdotool and waits for it; the window goes on handling its events.
  static void XDoTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(xdotool, arguments);
    while (!tool.waitForFinished(10)) QCoreApplication::processEvents();
  }
  static QString xdotool;
  static QString display;
};

QString HeldKeyTest::xdotool;
QString HeldKeyTest::display;

// Counts the presses of one key that reach the window.
class PressCounter : public QObject {
 public:
  explicit PressCounter(int key) : fKey(key) {}
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == fKey &&
        static_cast<QKeyEvent*>(event)->spontaneous())
      ++presses;
    return false;
  }

 private:
  int fKey;
};

TEST_F(HeldKeyTest, HoldingUpForTwoSecondsMovesTheBandOneRow) {
  SetPicture(500, 400);
  form->ResetSelection();
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 10000));
  const QPoint centre = form->mapToGlobal(form->rect().center());
  XDoTool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
  ASSERT_EQ(form->View().SelectedRect().y, 366);

  PressCounter counter(Qt::Key_Up);
  QCoreApplication::instance()->installEventFilter(&counter);
  XDoTool({QStringLiteral("keydown"), QStringLiteral("Up")});
  QTest::qWait(2000);
  XDoTool({QStringLiteral("keyup"), QStringLiteral("Up")});
  // The release, and a release held back for its pair, have come through.
  QTest::qWait(300);
  QCoreApplication::instance()->removeEventFilter(&counter);

  EXPECT_GT(counter.presses, 2) << "the server repeated the held key";
  EXPECT_EQ(form->View().SelectedRect().y, 333);
}

}  // namespace
