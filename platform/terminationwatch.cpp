#include "platform/terminationwatch.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The signal handler only writes a byte into this pipe; the event loop reads
// it and does the real work.
int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[0], &byte, 1);
}

}  // namespace

void InstallTerminationSignals() {
  const bool piped = gSignalPipe[0] >= 0 ||
                     ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) == 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (piped) ::sigaction(signal, &action, nullptr);
    sigaddset(&held, signal);
  }
  // Whoever started the program may have left them held back: one that
  // came meanwhile is caught now (or, without the pipe, ends the program as
  // it would have).
  pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

bool TerminationPending() {
  if (gSignalPipe[1] < 0) return false;
  pollfd waiting{gSignalPipe[1], POLLIN, 0};
  return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

TTerminationWatch::TTerminationWatch(QObject* parent) : QObject(parent) {
  InstallTerminationSignals();
  if (gSignalPipe[0] < 0) return;
  fNotifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
  connect(fNotifier, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[1], &byte, 1);
    emit terminationRequested();
  });
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { emit sessionEnding(); }, Qt::DirectConnection);
  }
}

TTerminationWatch::~TTerminationWatch() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform
