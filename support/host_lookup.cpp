/*
 * Turns a host name into its addresses with getaddrinfo on a detached thread and hands them back,
 * through a queued call on fReceiver, to the thread that built the lookup. An address written out,
 * or a name with no ASCII form, is answered at once without a thread. The thread and the lookup
 * share one Shared block through shared_ptr, and the thread delivers only under its mutex while
 * abandoned is false, which the destructor sets under the same mutex.
 */
#include "host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <QUrl>
#include <mutex>
#include <thread>

namespace vok {

namespace {

QList<QHostAddress> Resolve(const QByteArray& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Only stream sockets are asked for, so each address comes once per family; any duplicates still
  // left are dropped below, and any failure gives an empty list.
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  int result = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
  if (result == EAI_BADFLAGS) {
    hints.ai_flags = 0;
    result = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
  }
  QList<QHostAddress> addresses;
  if (result != 0) return addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    const QHostAddress address(entry->ai_addr);
    if (!address.isNull() && !addresses.contains(address)) addresses.append(address);
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace

// What the lookup's thread shares with the lookup.
struct THostLookup::Shared {
  std::mutex lock;
  bool abandoned = false;  // the lookup is gone, or going
};

THostLookup::THostLookup(const QString& host, std::function<void(const QList<QHostAddress>&)> done)
    : fDone(std::move(done)), fShared(std::make_shared<Shared>()) {
  if (QHostAddress written; written.setAddress(host)) {
    Deliver({written});
    return;
  }
  const QByteArray name = QUrl::toAce(host);
  if (name.isEmpty()) {
    Deliver({});
    return;
  }
  std::thread([shared = fShared, name, lookup = this] {
    const QList<QHostAddress> addresses = Resolve(name);
    const std::lock_guard<std::mutex> guard(shared->lock);
    // The lookup lasts until it has marked itself abandoned.
    if (!shared->abandoned) lookup->Deliver(addresses);
  }).detach();
}

void THostLookup::Deliver(const QList<QHostAddress>& addresses) {
  QMetaObject::invokeMethod(
      &fReceiver, [this, addresses] { fDone(addresses); }, Qt::QueuedConnection);
}

THostLookup::~THostLookup() {
  const std::lock_guard<std::mutex> guard(fShared->lock);
  fShared->abandoned = true;
}

}  // namespace vok
