#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the request tests. It runs in the
// test's thread, served by the event loop that the request under test runs.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <map>

class QTcpSocket;

namespace vok_test {

struct HttpExchange {
  QByteArray method;
  QByteArray target;  // as sent: a path, or an absolute address through a proxy
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QByteArray Header(const QByteArray& name) const;  // empty when missing
  QByteArray Query(const QByteArray& name) const;
};

// The raw bytes of a whole answer; empty: the server never answers.
using HttpHandler = std::function<QByteArray(const HttpExchange&)>;

// A complete answer with Content-Length and "Connection: close".
QByteArray HttpAnswer(int status, const QByteArray& reason, const QByteArray& body,
                      const QList<QByteArray>& headerLines = {});

class TestHttpServer : public QObject {
 public:
  TestHttpServer();
  // Answers requests for `path` (the query left out), after `delayMs`.
  void Route(const QByteArray& path, HttpHandler handler, int delayMs = 0);
  // Answers requests for `path` with `head`, then `filler` again and again
  // for as long as the client reads.
  void RouteEndless(const QByteArray& path, const QByteArray& head, const QByteArray& filler);
  // Answers requests for `path` with the first `firstBytes` of `answer` at
  // once and then one more byte every `intervalMs`.
  void RouteDripping(const QByteArray& path, const QByteArray& answer, qsizetype firstBytes,
                     int intervalMs);
  QString Url(const QString& pathAndQuery) const;
  qint64 DrippedBytesSent() const { return fDrippedBytesSent; }
  qint64 EndlessBytesSent() const { return fEndlessBytesSent; }
  quint16 Port() const { return fServer.serverPort(); }
  const QList<HttpExchange>& Received() const { return fReceived; }

 private:
  struct Route_ {
    HttpHandler handler;
    int delayMs = 0;
    QByteArray endlessHead;  // without a handler: the endless answer's start
    QByteArray filler;
    qsizetype dripFrom = -1;  // with a dripped answer (in `endlessHead`): bytes sent at once
    int dripIntervalMs = 0;
  };
  void Accept();
  void SendEndlessly(QTcpSocket* socket, const QByteArray& head, const QByteArray& filler);
  void Drip(QTcpSocket* socket, const Route_& route);
  void Serve(QTcpSocket* socket);

  QTcpServer fServer;
  std::map<QByteArray, Route_> fRoutes;
  QList<HttpExchange> fReceived;
  qint64 fEndlessBytesSent = 0;
  qint64 fDrippedBytesSent = 0;
};

}  // namespace vok_test
