// The program itself, closed while its update check waits on the network:
// it ends with code 0 and the chart written whole soon after the close,
// whatever part of the answer had come, also while the name lookup waits
// for a name server that never answers. The test runs in network and mount
// namespaces of its own (it is skipped where the system refuses them): a
// private /etc/hosts maps the update server's name to 127.0.0.1, and a
// server of the test's own answers on port 80 of a private loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/chartread.h"
#include "app/productinfo.h"
#include "imageview/model/imageview.h"
#include "tests/common/filebytes.h"

namespace {

using qvtest::WriteBytes;

// Moves this process into network and mount namespaces of its own with the
// loopback up and the update server's name on it. False when refused.
bool EnterPrivateNetwork(const QString& hostsFile) {
  const QByteArray hosts =
      "127.0.0.1 " + QString::fromUtf16(app::kUpdateServerHost).toLatin1() + '\n';
  if (!WriteBytes(hostsFile, hosts) || ::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(QFile::encodeName(hostsFile).constData(), "/etc/hosts", nullptr, MS_BIND, nullptr) !=
          0)
    return false;
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  bool up = ::ioctl(probe, SIOCGIFFLAGS, &loopback) == 0;
  loopback.ifr_flags |= IFF_UP;
  up = up && ::ioctl(probe, SIOCSIFFLAGS, &loopback) == 0;
  ::close(probe);
  return up;
}

enum class Answer { Silent, HeadDripping, BodyDripping };

// The update server on 127.0.0.1:80, on a thread of its own: it takes one
// request and then sends nothing, or the answer's head, or its body, one
// byte every 50 ms.
class UpdateServer {
 public:
  explicit UpdateServer(Answer answer) : fAnswer(answer) {
    fListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fListening = ::bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fListener, 4) == 0;
    if (fListening) fThread = std::thread([this] { Serve(); });
  }
  ~UpdateServer() {
    fStop = true;
    ::shutdown(fListener, SHUT_RDWR);
    if (fThread.joinable()) fThread.join();
    ::close(fListener);
  }
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  bool Listening() const { return fListening; }
  bool Requested() const { return fRequested; }

 private:
  void Serve() {
    const int client = ::accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    char request[4096];
    static_cast<void>(::recv(client, request, sizeof request, 0));
    fRequested = true;
    const QByteArray body = "bin=999999\r\nver=9.9\r\n" + QByteArray(200, 'x');
    const QByteArray head =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    if (fAnswer == Answer::BodyDripping)
      ::send(client, head.constData(), head.size(), MSG_NOSIGNAL);
    const QByteArray dripped = fAnswer == Answer::Silent         ? QByteArray()
                               : fAnswer == Answer::HeadDripping ? head
                                                                 : body;
    for (qsizetype i = 0; i < dripped.size() && !fStop; ++i) {
      ::send(client, dripped.constData() + i, 1, MSG_NOSIGNAL);
      QThread::msleep(50);
    }
    while (!fStop) QThread::msleep(20);
    ::close(client);
  }

  Answer fAnswer;
  int fListener = -1;
  bool fListening = false;
  std::atomic<bool> fRequested{false};
  std::atomic<bool> fStop{false};
  std::thread fThread;
};

// A name server on 127.0.0.1:53 that takes every question and answers
// none, named by the test's own /etc/resolv.conf (with the longest wait
// the resolver allows) and asked after the hosts file; the update server's
// name is left out of the private hosts file while it lasts.
class SilentNameServer {
 public:
  SilentNameServer(const QTemporaryDir& folder, const QString& hostsFile)
      : fHostsFile(hostsFile), fHosts(qvtest::ReadBytes(hostsFile)) {
    fSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QString resolver = folder.filePath(QStringLiteral("resolv.conf"));
    const QString order = folder.filePath(QStringLiteral("nsswitch.conf"));
    fReady = ::bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             WriteBytes(resolver, "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n") &&
             WriteBytes(order, "hosts: files dns\n") && Mount(resolver, "/etc/resolv.conf") &&
             Mount(order, "/etc/nsswitch.conf") && WriteBytes(hostsFile, "127.0.0.1 localhost\n");
  }
  ~SilentNameServer() {
    for (const char* target : fMounted) ::umount2(target, MNT_DETACH);
    WriteBytes(fHostsFile, fHosts);
    ::close(fSocket);
  }
  SilentNameServer(const SilentNameServer&) = delete;
  SilentNameServer& operator=(const SilentNameServer&) = delete;

  bool Ready() const { return fReady; }
  // A question has come.
  bool Asked() const {
    pollfd waiting{fSocket, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
  }

 private:
  bool Mount(const QString& file, const char* target) {
    if (::mount(QFile::encodeName(file).constData(), target, nullptr, MS_BIND, nullptr) != 0)
      return false;
    fMounted.push_back(target);
    return true;
  }

  QString fHostsFile;
  QByteArray fHosts;
  int fSocket = -1;
  bool fReady = false;
  std::vector<const char*> fMounted;
};

// An Xvfb screen of the test's own; Display() is empty when none starts.
class XScreen {
 public:
  XScreen() {
    // What it says besides the display number would fill the pipe and stop
    // it. It never resets: a program that connects while the server resets
    // after the last client has gone can wait for it forever.
    fServer.setStandardErrorFile(QProcess::nullDevice());
    fServer.start(QStringLiteral("/usr/bin/Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-noreset"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!fServer.waitForStarted(10000)) return;
    QElapsedTimer waited;
    waited.start();
    while (!fServer.canReadLine() && waited.elapsed() < 20000) fServer.waitForReadyRead(100);
    const QByteArray number = fServer.readLine().trimmed();
    if (!number.isEmpty()) fDisplay = QStringLiteral(":") + QString::fromLatin1(number);
  }
  ~XScreen() {
    fServer.terminate();
    fServer.waitForFinished(5000);
  }
  const QString& Display() const { return fDisplay; }

 private:
  QProcess fServer;
  QString fDisplay;
};

// Runs xdotool with `arguments` on `display`; its output.
QByteArray XdoTool(const QString& display, const QStringList& arguments) {
  QProcess tool;
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("DISPLAY"), display);
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("/usr/bin/xdotool"), arguments);
  tool.waitForFinished(20000);
  return tool.readAllStandardOutput();
}

const struct {
  const char* name;
  Answer answer;
} kAnswers[] = {{"silent server", Answer::Silent},
                {"head dripping", Answer::HeadDripping},
                {"body dripping", Answer::BodyDripping}};

class ProgramUpdate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hostsFolder = new QTemporaryDir;
    privateNetwork = EnterPrivateNetwork(HostsFile());
  }
  static void TearDownTestSuite() { delete hostsFolder; }

  // Starts the program on a picture, waits until `checkWaits` tells that
  // its update check waits (and a little more, for part of an answer to
  // arrive), closes it by `close` and checks how it ended: soon after the
  // close, with code 0 and the chart written whole.
  void CloseDuringTheCheck(const std::function<bool()>& checkWaits, const QString& display,
                           const std::function<void(QProcess&)>& close) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("quenlivar"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_PROGRAM_FILE), program));
    const QString picture = folder.filePath(QStringLiteral("owl.png"));
    QImage image(200, 120, QImage::Format_RGB888);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("PATH"), QString());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, {picture});
    ASSERT_TRUE(process.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (!checkWaits() && waited.elapsed() < 30000 && process.state() == QProcess::Running)
      QThread::msleep(10);
    ASSERT_TRUE(checkWaits()) << "the update check never came; the program "
                              << (process.state() == QProcess::Running
                                      ? std::string("runs")
                                      : "ended with " + std::to_string(process.exitCode()));
    QThread::msleep(300);
    close(process);
    QElapsedTimer closing;
    closing.start();
    const bool ended = process.waitForFinished(20000);
    const qint64 closeToEnd = closing.elapsed();
    if (!ended) {
      process.kill();
      process.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_LT(closeToEnd, 2000) << "the program ended " << closeToEnd << " ms after the close";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    iv::TImageView view;
    const app::TChartRead read = app::ReadChart(folder.filePath(QStringLiteral("owl.chart")), view);
    EXPECT_TRUE(read.header && !read.error);
    EXPECT_EQ(view.IVBitmap()->Width(), 200);
    EXPECT_FALSE(
        qvtest::ReadBytes(folder.filePath(QStringLiteral("quenlivar.ini"))).contains("lupd"));
  }

  // Closes the program by `close` while the update server, and then the
  // name server, keep it waiting.
  void CloseDuringEveryWait(const QString& display, const std::function<void(QProcess&)>& close) {
    for (const auto& answer : kAnswers) {
      SCOPED_TRACE(answer.name);
      UpdateServer server(answer.answer);
      ASSERT_TRUE(server.Listening());
      CloseDuringTheCheck([&server] { return server.Requested(); }, display, close);
    }
    SCOPED_TRACE("silent name server");
    const SilentNameServer names(*hostsFolder, HostsFile());
    if (!names.Ready()) GTEST_SKIP() << "no name server of the test's own";
    CloseDuringTheCheck([&names] { return names.Asked(); }, display, close);
  }

  static QString HostsFile() { return hostsFolder->filePath(QStringLiteral("hosts")); }

  static inline QTemporaryDir* hostsFolder = nullptr;
  static inline bool privateNetwork = false;
};


TEST_F(ProgramUpdate, EndedBySigtermDuringTheCheck) {
  if (!privateNetwork) GTEST_SKIP() << "no network namespace of the test's own";
  CloseDuringEveryWait(QString(), [](QProcess& process) {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  });
}

TEST_F(ProgramUpdate, ClosedWithCtrlWDuringTheCheck) {
  if (!privateNetwork) GTEST_SKIP() << "no network namespace of the test's own";
  if (!QFile::exists(QStringLiteral("/usr/bin/xdotool"))) GTEST_SKIP() << "no xdotool";
  const XScreen screen;
  if (screen.Display().isEmpty()) GTEST_SKIP() << "no Xvfb";
  CloseDuringEveryWait(screen.Display(), [&screen](QProcess& process) {
    const QByteArray window =
        XdoTool(screen.Display(), {QStringLiteral("search"), QStringLiteral("--sync"),
                                   QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                   QString::number(process.processId())})
            .split('\n')
            .value(0);
    XdoTool(screen.Display(),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
    XdoTool(screen.Display(), {QStringLiteral("key"), QStringLiteral("ctrl+w")});
  });
}

}  // namespace
