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
  QString Url(const QString& pathAndQuery) const;
  quint16 Port() const { return fServer.serverPort(); }
  const QList<HttpExchange>& Received() const { return fReceived; }

 private:
  struct Route_ {
    HttpHandler handler;
    int delayMs = 0;
  };
  void Accept();
  void Serve(QTcpSocket* socket);

  QTcpServer fServer;
  std::map<QByteArray, Route_> fRoutes;
  QList<HttpExchange> fReceived;
};

}  // namespace vok_test
