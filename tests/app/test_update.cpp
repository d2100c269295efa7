/*
 * Checks the program's update check against a local HTTP server that stands in for the version
 * server. VersionServer listens on the loopback interface and records the first line of each
 * request. It answers every request with a settable status and body, or, with cutAfter set, sends
 * only part of the answer and keeps the connection open. UpdateTest builds the main form first,
 * then the server, and points the program's update host at it; TearDown clears that override. Each
 * test starts a check through the form's timer or CheckForUpdate, then compares the server's
 * requests, the notice texts and links recorded in dialogs, and the settings file before and
 * after.
 */
#include "app/chartread.h"
#include "app/productinfo.h"
#include "app_test_support.h"
#include "imageview/model/imageview.h"
#include "support/vok_ini.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Both are fractions of a day, the unit the test uses for date-times: 5 * kSecond is about 5.8e-5
// of a day, and kHour / 60 is one minute.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kHour = 1.0 / 24.0;
// The timer test expects the recorded request line to be exactly "GET " + this path + " HTTP/1.1".
const char kVersionFilePath[] = "/lib/exe/fetch.php/files:quenlivar-ver.dat";
// The cases add the file's ver value to this prefix; where the file has no ver line, the expected
// notice is the prefix alone.
const QString kNotice = QStringLiteral("Доступна новая версия программы ");

// A tiny HTTP server on the loopback interface: every request gets the
// same status and body; the request lines are recorded.
class VersionServer : public QObject {
 public:
  // The test binds to any free port; SetUp asserts isListening. The loop empties the whole queue,
  // because one newConnection signal can stand for several waiting connections.
  VersionServer() {
    server.listen(QHostAddress::LocalHost);
    connect(&server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) Serve(socket);
    });
  }
  QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

  // 200 is sent with the reason "OK"; any other value is sent with "Not Found".
  int status = 200;
  QByteArray body;
  // Set: only this many bytes of the answer are sent, and the connection
  // stays open.
  std::optional<qsizetype> cutAfter;
  // Gets one entry per complete request head, holding only the head's first line.
  QStringList requests;
  QTcpServer server;

 private:
  // A request head can arrive in several reads, so bytes collect per socket in pending until the
  // blank line "\r\n\r\n" shows up. The socket deletes itself once it disconnects.
  void Serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      QByteArray& received = pending[socket];
      received += socket->readAll();
      if (!received.contains("\r\n\r\n")) return;
      requests << QString::fromLatin1(received.left(received.indexOf("\r\n")));
      // The socket's entry is dropped once its head is answered, so any later bytes on that socket
      // would start a new head.
      pending.remove(socket);
      const QByteArray reason = status == 200 ? "OK" : "Not Found";
      // Content-Length is the body's byte count: for "bin=1003\r\n" it is 10.
      const QByteArray answer =
          "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
          "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
          "\r\nConnection: close\r\n\r\n" + body;
      // With cutAfter set, only that prefix is written and the socket is not closed, so the client
      // keeps waiting for the rest; a value of 0 writes nothing.
      if (cutAfter) {
        socket->write(answer.left(*cutAfter));
        return;
      }
      socket->write(answer);
      socket->disconnectFromHost();
    });
  }
  // Bytes received so far from sockets whose request head is not yet complete.
  QHash<QTcpSocket*, QByteArray> pending;
};

class UpdateTest : public apptest::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();  // the application object first: the server needs its event loop
    serverHolder = std::make_unique<VersionServer>();
    // Asserting before the override stops the test here when listening failed, rather than later
    // as if the host were unreachable.
    ASSERT_TRUE(server().server.isListening());
    app::OverrideUpdateServerHost(server().Host());
  }
  void TearDown() override {
    // Clearing the override keeps later tests away from this fixture's server, which is destroyed
    // with the fixture.
    app::OverrideUpdateServerHost(QString());
    MainFormTest::TearDown();
  }

  // Reads lupd from the common section; -1.0 stands for a missing value.
  static double StoredLastCheck() {
    return vok::IniReadDateTime(QString(), QStringLiteral("common"), QStringLiteral("lupd"), -1.0);
  }
  // ShowUpdate counts as true when the settings file lacks it.
  static bool NoticeAllowed() {
    return vok::IniReadBool(QString(), QStringLiteral("common"), QStringLiteral("ShowUpdate"), true);
  }

  VersionServer& server() { return *serverHolder; }
  std::unique_ptr<VersionServer> serverHolder;
};

// The timer's interval is 1000 ms. Once it fires it is no longer active, and exactly one GET has
// been recorded; the extra 50 ms wait confirms that no second request follows.
TEST_F(UpdateTest, TimerRunsTheCheckOnceAboutOneSecondAfterStart) {
  server().body = "bin=1003\r\n";
  form->Timer1->start();
  EXPECT_EQ(form->Timer1->interval(), 1000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server().requests.isEmpty(); }, 5000));
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(server().requests, QStringList({QStringLiteral("GET %1 HTTP/1.1").arg(kVersionFilePath)}));
  QTest::qWait(50);
  EXPECT_EQ(server().requests.size(), 1);
}

// What one check does, from a given settings file and server answer.
TEST_F(UpdateTest, CheckFollowsTheVersionFile) {
  // Where the stored last check stands before the check runs; none leaves lupd out of the settings
  // file.
  enum class Last { none, hourAgo, inTwoHours, dayAndMinuteAgo };
  const struct {
    const char* name;
    Last last;
    bool noticeOff;
    bool ticks;
    int status;
    QByteArray body;
    bool requested;
    std::optional<QString> notice;  // the text, when one is shown
    QString url;
    // When true, lupd must be fresh and near the present time; when false, the whole settings file
    // must stay as it was.
    bool lupdWritten;
  } cases[] = {
      {"first run, newer build", Last::none, false, false, 200,
       "bin=1004\r\nver=1.4\r\nurl=https://quenlivar.example/get?a=b\r\n", true, kNotice + "1.4",
       "https://quenlivar.example/get?a=b", true},
      {"same build", Last::none, false, false, 200, "bin=1003\r\nver=1.3\r\n", true, std::nullopt,
       "", true},
      {"older build", Last::none, false, false, 200, "bin=999\r\n", true, std::nullopt, "", true},
      {"checked an hour ago", Last::hourAgo, false, false, 200, "bin=1004\r\n", false, std::nullopt,
       "", false},
      {"last check in the future", Last::inTwoHours, false, false, 200, "bin=1004\r\n", false,
       std::nullopt, "", false},
      {"checked a day and a minute ago", Last::dayAndMinuteAgo, false, false, 200, "bin=1004\r\n",
       true, kNotice, "", true},
      {"name in capitals", Last::none, false, false, 200, "VER=2.0\r\nBIN=1004\r\n", true,
       kNotice + "2.0", "", true},
      {"hexadecimal build", Last::none, false, false, 200, "bin=$3EC\r\n", true, kNotice, "", true},
      {"first of two bin lines counts", Last::none, false, false, 200, "bin=1003\r\nbin=1004\r\n",
       true, std::nullopt, "", true},
      {"value keeps its blanks", Last::none, false, false, 200, "bin=1004\r\nver= 1.4 beta\r\n", true,
       kNotice + " 1.4 beta", "", true},
      {"trailing blank after bin", Last::none, false, false, 200, "bin=1004 \r\nver=1.4\r\n", true,
       std::nullopt, "", false},
      {"blank before the equals sign", Last::none, false, false, 200, "bin =1004\r\n", true,
       std::nullopt, "", false},
      {"no bin line", Last::none, false, false, 200, "ver=1.4\r\nurl=http://q.example/\r\n", true,
       std::nullopt, "", false},
      {"bin is -1", Last::none, false, false, 200, "bin=-1\r\n", true, std::nullopt, "", false},
      {"empty body", Last::none, false, false, 200, "", true, std::nullopt, "", false},
      {"not found", Last::none, false, false, 404, "bin=1004\r\n", true, std::nullopt, "", false},
      {"answer over the size limit", Last::none, false, false, 200,
       "bin=1004\r\nver=1.4\r\n" + QByteArray(1 << 20, ' '), true, std::nullopt, "", false},
      {"lone surrogate in a UTF-16 file", Last::none, false, false, 200,
       QByteArray("\xFF\xFE\x00\xD8\n\0b\0i\0n\0=\0" "1\0" "0\0" "0\0" "4\0", 22), true,
       kNotice, "", true},
      {"notice switched off", Last::none, true, false, 200, "bin=1004\r\nver=1.4\r\n", true,
       std::nullopt, "", true},
      {"box ticked", Last::none, false, true, 200, "bin=1004\r\nver=1.4\r\n", true, kNotice + "1.4",
       "", true},
  };
  // Each case starts with no settings file, a reset server and empty notice records; ticks sets
  // whether the notice's box comes back ticked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(vok::IniFileName());
    server().requests.clear();
    server().status = c.status;
    server().body = c.body;
    dialogs->newVersionTexts.clear();
    dialogs->newVersionUrls.clear();
    dialogs->newVersionTicks = c.ticks;
    const double now = vok::NowDateTime();
    if (c.last == Last::hourAgo) vok::IniWriteDateTime({}, "common", "lupd", now - kHour);
    if (c.last == Last::inTwoHours) vok::IniWriteDateTime({}, "common", "lupd", now + 2 * kHour);
    // This is now - 1 - 1/1440, a day and a minute back. Per the expected results, an hour ago and
    // a time in the future skip the request, and this value leads to one.
    if (c.last == Last::dayAndMinuteAgo) vok::IniWriteDateTime({}, "common", "lupd", now - 1.0 - kHour / 60);
    if (c.noticeOff) vok::IniWriteBool({}, "common", "ShowUpdate", false);
    const double lupdBefore = StoredLastCheck();
    const QString iniBefore = IniText();

    form->CheckForUpdate();

    EXPECT_EQ(server().requests.size(), c.requested ? 1 : 0);
    EXPECT_EQ(dialogs->newVersionTexts, c.notice ? QStringList{*c.notice} : QStringList());
    EXPECT_EQ(dialogs->newVersionUrls, c.notice ? QStringList{c.url} : QStringList());
    if (c.lupdWritten) {
      // The new lupd must lie within five seconds of the present time and be later than the old
      // one, which is -1.0 when none was stored.
      EXPECT_LE(std::abs(StoredLastCheck() - vok::NowDateTime()), 5 * kSecond);
      EXPECT_GT(StoredLastCheck(), lupdBefore);
      // ShowUpdate stays true unless it was switched off beforehand or the box came back ticked;
      // ticking writes the literal "ShowUpdate=No".
      EXPECT_EQ(NoticeAllowed(), !c.noticeOff && !c.ticks);
      if (c.ticks) {
        EXPECT_TRUE(IniText().contains(QStringLiteral("ShowUpdate=No")));
      }
    } else {
      EXPECT_EQ(IniText(), iniBefore);  // nothing written: the next start checks again
    }
  }
}

// The port is bound and then released, so connecting to it is refused; the check must show no
// notice and must leave the settings file, lupd included, untouched.
TEST_F(UpdateTest, UnreachableServerWritesNothing) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  app::OverrideUpdateServerHost(QStringLiteral("127.0.0.1:%1").arg(port));
  const QString iniBefore = IniText();

  form->CheckForUpdate();

  EXPECT_TRUE(dialogs->newVersionTexts.isEmpty());
  EXPECT_EQ(IniText(), iniBefore);
  EXPECT_FALSE(IniText().contains(QStringLiteral("lupd")));
}

// The program quits while the check waits for the answer (closed by the
// knitter or ended from outside): the check gives up without a word, and
// the chart written at the close stays whole.
TEST_F(UpdateTest, QuittingDuringTheCheckEndsItQuietly) {
  const QByteArray body = "bin=999999\r\nver=9.9\r\n" + QByteArray(200, 'x');
  // The head is 17 + 26 + 21 + 19 + 2 bytes: status line, Content-Type, "Content-Length: 221"
  // (body of 12 + 9 + 200 bytes), Connection and the blank line.
  const qsizetype headSize = 85;  // the answer's head for this body
  const struct {
    const char* name;
    qsizetype cutAfter;
  } answers[] = {{"no answer", 0}, {"head cut", 10}, {"body cut", headSize + 10}};
  const struct {
    const char* name;
    std::function<void(app::TMainForm&)> quit;
  } closes[] = {
      {"closed", [](app::TMainForm& form) { form.CloseAction->trigger(); }},
      {"ended",
       [](app::TMainForm& form) {
         form.SaveBeforeTermination();
         QCoreApplication::exit(0);
       }},
  };
  // The 60-by-40 picture is written once and reused; each combination makes a new form and removes
  // the settings file and the chart.
  const QString picture = WritePicture(QStringLiteral("owl.png"), ChartImage(60, 40));
  for (const auto& answer : answers) {
    for (const auto& close : closes) {
      SCOPED_TRACE(std::string(answer.name) + ", " + close.name);
      CreateForm();
      QFile::remove(vok::IniFileName());
      const QString chart = ProgramFile(QStringLiteral("owl.chart"));
      QFile::remove(chart);
      form->LoadPicture(picture);
      form->FFilename = chart;
      form->show();
      server().requests.clear();
      server().body = body;
      server().cutAfter = answer.cutAfter;
      // The check starts from inside the event loop that exec enters below.
      QTimer::singleShot(0, form.get(), [this] { form->CheckForUpdate(); });
      QTimer quit;
      // Polls every 5 ms; the first time a request shows up, polling stops and the quit is
      // scheduled 100 ms later. The isActive test keeps a timeout that is already queued from
      // scheduling it twice.
      QObject::connect(&quit, &QTimer::timeout, [&] {
        if (server().requests.isEmpty() || !quit.isActive()) return;
        quit.stop();
        // The answer's part has been sent; give it time to arrive.
        QTimer::singleShot(100, form.get(), [&] { close.quit(*form); });
      });
      quit.start(5);
      // Both ways of quitting must end the loop with exit code 0.
      EXPECT_EQ(QApplication::exec(), 0);

      EXPECT_TRUE(dialogs->newVersionTexts.isEmpty());
      EXPECT_FALSE(IniText().contains(QStringLiteral("lupd")));
      iv::TImageView reread;
      const app::TChartRead read = app::ReadChart(chart, reread);
      // Reading the chart back must give a header, no error and the saved width of 60.
      EXPECT_TRUE(read.header.has_value());
      EXPECT_FALSE(read.error);
      EXPECT_EQ(reread.IVBitmap()->Width(), 60);
    }
  }
}

}  // namespace
