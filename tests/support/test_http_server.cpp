/*
 * A QTcpServer on localhost gathers each socket's bytes until a whole request has arrived, records
 * it in fReceived and answers by URL path. The answer is a handler's bytes after an optional
 * delay, a 404 for unknown paths, an endless stream fed as the socket drains, or an answer dripped
 * one byte per timer tick. Bytes of an unfinished request wait in a dynamic "buffer" property on
 * the socket between readyRead signals. Everything runs on the event loop of the thread that owns
 * the server.
 */
#include "test_http_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <optional>

namespace vok_test {

namespace {

// Parses one request from the front of `buffer`; nullopt until it is whole.
std::optional<HttpExchange> ParseRequest(const QByteArray& buffer) {
  // Only CR LF CR LF ends the head; the lines split below on LF keep their CR until trimmed().
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return std::nullopt;
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  HttpExchange exchange;
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  exchange.method = requestLine.value(0);
  exchange.target = requestLine.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0)
      exchange.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
  }
  // A missing or non-numeric Content-Length reads as 0, so the body is empty. With the head ending
  // at 40 and a length of 10, the buffer must hold 40 + 4 + 10 = 54 bytes.
  const qsizetype length = exchange.Header("Content-Length").toLongLong();
  if (buffer.size() < headEnd + 4 + length) return std::nullopt;
  exchange.body = buffer.mid(headEnd + 4, length);
  return exchange;
}

}  // namespace

QByteArray HttpExchange::Header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return QByteArray();
}

QByteArray HttpExchange::Query(const QByteArray& name) const {
  return QUrlQuery(QUrl(QString::fromLatin1(target)))
      .queryItemValue(QString::fromLatin1(name))
      .toLatin1();
}

QByteArray HttpAnswer(int status, const QByteArray& reason, const QByteArray& body,
                      const QList<QByteArray>& headerLines) {
  QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
  for (const QByteArray& line : headerLines) answer += line + "\r\n";
  answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  answer += "Connection: close\r\n\r\n";
  return answer + body;
}

// With no port given, listen takes any free one; Url and Port read it back.
TestHttpServer::TestHttpServer() {
  connect(&fServer, &QTcpServer::newConnection, this, &TestHttpServer::Accept);
  fServer.listen(QHostAddress::LocalHost);
}

void TestHttpServer::Route(const QByteArray& path, HttpHandler handler, int delayMs) {
  fRoutes[path] = {std::move(handler), delayMs, {}, {}};
}

void TestHttpServer::RouteEndless(const QByteArray& path, const QByteArray& head,
                                  const QByteArray& filler) {
  fRoutes[path] = {nullptr, 0, head, filler};
}

void TestHttpServer::RouteDripping(const QByteArray& path, const QByteArray& answer,
                                   qsizetype firstBytes, int intervalMs) {
  fRoutes[path] = {nullptr, 0, answer, {}, firstBytes, intervalMs};
}

// The counter both indexes the next byte and reports progress. With a 10-byte answer and dripFrom
// 4, four bytes go at once and each tick sends one more up to the tenth; then the timer, a child
// of the socket, stops.
void TestHttpServer::Drip(QTcpSocket* socket, const Route_& route) {
  const QByteArray answer = route.endlessHead;
  socket->write(answer.left(route.dripFrom));
  fDrippedBytesSent += std::min(route.dripFrom, answer.size());
  auto* timer = new QTimer(socket);
  connect(timer, &QTimer::timeout, socket, [this, socket, timer, answer] {
    if (fDrippedBytesSent >= answer.size()) return timer->stop();
    socket->write(answer.mid(fDrippedBytesSent, 1));
    ++fDrippedBytesSent;
  });
  timer->start(route.dripIntervalMs);
}

void TestHttpServer::SendEndlessly(QTcpSocket* socket, const QByteArray& head,
                                   const QByteArray& filler) {
  socket->write(head);
  fEndlessBytesSent += head.size();
  // The next piece goes out whenever the previous ones have left.
  connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, filler] {
    if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState) return;
    socket->write(filler);
    fEndlessBytesSent += filler.size();
  });
}

QString TestHttpServer::Url(const QString& pathAndQuery) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(pathAndQuery);
}

void TestHttpServer::Accept() {
  while (QTcpSocket* socket = fServer.nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
  }
}

void TestHttpServer::Serve(QTcpSocket* socket) {
  QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
  socket->setProperty("buffer", buffer);
  const std::optional<HttpExchange> exchange = ParseRequest(buffer);
  if (!exchange) return;
  // Bytes after the parsed request are not kept.
  socket->setProperty("buffer", QByteArray());
  fReceived.append(*exchange);

  const QByteArray path = QUrl(QString::fromLatin1(exchange->target)).path().toLatin1();
  const auto route = fRoutes.find(path);
  // Dripping routes also have no handler, so they must be tested before the endless branch.
  if (route != fRoutes.end() && route->second.dripFrom >= 0) {
    Drip(socket, route->second);
    return;
  }
  if (route != fRoutes.end() && !route->second.handler) {
    SendEndlessly(socket, route->second.endlessHead, route->second.filler);
    return;
  }
  const QByteArray answer = route == fRoutes.end() ? HttpAnswer(404, "Not Found", "no such page\n")
                                                   : route->second.handler(*exchange);
  if (answer.isEmpty()) return;
  // With the socket as context, the answer is dropped if the socket is destroyed first; an empty
  // answer is never scheduled, so that client waits.
  QTimer::singleShot(route == fRoutes.end() ? 0 : route->second.delayMs, socket, [socket, answer] {
    socket->write(answer);
    socket->disconnectFromHost();
  });
}

}  // namespace vok_test
