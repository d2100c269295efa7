#pragma once
// TTerminationWatch: tells the program, on its own thread's event loop, that
// it is about to be ended from outside: a termination signal (SIGTERM,
// SIGINT, SIGHUP) or the end of the desktop session.

#include <QObject>

class QSocketNotifier;

namespace platform {

// Catches the termination signals from here on, and one that came while
// they were held back; a signal that comes before a TTerminationWatch
// exists waits for it. Called first thing in the program; every watch calls
// it too.
void InstallTerminationSignals();

// True when a termination signal has come that no watch has handled yet.
bool TerminationPending();

class TTerminationWatch : public QObject {
  Q_OBJECT

 public:
  explicit TTerminationWatch(QObject* parent = nullptr);
  ~TTerminationWatch() override;

 signals:
  // A termination signal arrived: save what must not be lost, then exit.
  void terminationRequested();
  // The desktop session is ending: save what must not be lost.
  void sessionEnding();

 private:
  QSocketNotifier* fNotifier = nullptr;
};

}  // namespace platform
