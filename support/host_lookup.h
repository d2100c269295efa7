#pragma once
// THostLookup: a host name's addresses, looked up on a thread of its own
// that nothing waits for. A program that ends while a name server keeps
// silent ends at once and leaves the lookup behind, where one of Qt's own
// lookups would hold the program's end until the name server gave up.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace vok {

class THostLookup {
 public:
  // Starts looking `host` up (a name, or an address written out); `done`
  // gets the addresses in the system's order, none when the name is
  // unknown. It runs in the event loop of the thread that started the
  // lookup, unless the lookup has been destroyed by then.
  THostLookup(const QString& host, std::function<void(const QList<QHostAddress>&)> done);
  // Abandons a lookup still under way: `done` does not run.
  ~THostLookup();
  THostLookup(const THostLookup&) = delete;
  THostLookup& operator=(const THostLookup&) = delete;

 private:
  struct Shared;
  // Hands the addresses to `done` through fReceiver's event loop; called
  // from any thread while the lookup exists.
  void Deliver(const QList<QHostAddress>& addresses);

  std::function<void(const QList<QHostAddress>&)> fDone;
  // Lives in the thread that started the lookup; the addresses not yet
  // handed over go with it.
  QObject fReceiver;
  std::shared_ptr<Shared> fShared;
};

}  // namespace vok
