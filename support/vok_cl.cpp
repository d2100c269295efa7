#include "vok_cl.h"

#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "host_lookup.h"
#include "http_body.h"
#include "http_request.h"
#include "vok_ini.h"
#include "vok_tools.h"

namespace vok {

namespace {

const QByteArray kUserAgent("Mozilla/5.0 (Windows NT 6.1; rv:14.0) Gecko/20100101 Firefox/14.0.1");
// What the socket takes from the system at a time before it is read.
constexpr qint64 kSocketBuffer = 16 * 1024;

struct Answer {
  int status = 0;
  QString statusLine;
  QByteArray location;
  QByteArray contentEncoding;
  QByteArray body;
};

// A header value must stay on its own line; `lineBreakMessage` says which.
QByteArray HeaderValue(const QString& text, const QString& lineBreakMessage) {
  if (text.contains(u'\r') || text.contains(u'\n')) throw Exception(lineBreakMessage);
  return text.toUtf8();
}

quint16 ProxyPort(const HttpRequestOptions& options) {
  int32_t port = 0;
  if (!TryStrToInt(options.proxyPort, port) || port < 0 || port > 65535) port = 0;
  return static_cast<quint16>(port);
}

bool IsHttps(const QUrl& url) { return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0; }

QByteArray HostHeader(const QUrl& url) {
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';
  const int port = url.port();
  if (port >= 0 && port != (IsHttps(url) ? 443 : 80)) host += ':' + QByteArray::number(port);
  return host;
}

// The request's head and body as sent; `target` is the path and query, or
// the whole address when a proxy forwards it.
QByteArray RequestBytes(const QUrl& url, const QByteArray& target, bool post,
                        const QByteArray& body, const QByteArray& cookies,
                        const HttpRequestOptions& options) {
  QByteArray request = (post ? "POST " : "GET ") + target + " HTTP/1.1\r\n";
  request += "Host: " + HostHeader(url) + "\r\n";
  request += "User-Agent: " + kUserAgent + "\r\n";
  request += "Accept-Encoding: gzip, deflate\r\n";
  request += "Connection: close\r\n";
  if (!options.referer.isEmpty())
    request += "Referer: " + HeaderValue(options.referer, RefererLineBreakMessage()) + "\r\n";
  if (!cookies.isEmpty()) request += "Cookie: " + cookies + "\r\n";
  if (post) {
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  }
  if (!options.extraHeader.isEmpty()) {
    const QByteArray line = HeaderValue(options.extraHeader, ExtraHeaderLineBreakMessage());
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || line.left(colon).trimmed().isEmpty())
      throw Exception(ExtraHeaderWithoutNameMessage(options.extraHeader));
    request += line.left(colon).trimmed() + ": " + line.mid(colon + 1).trimmed() + "\r\n";
  }
  return request + "\r\n" + body;
}

QByteArray CookieHeader(const QNetworkCookieJar& jar, const QUrl& url) {
  QByteArray header;
  for (const QNetworkCookie& cookie : jar.cookiesForUrl(url)) {
    if (!header.isEmpty()) header += "; ";
    header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
  }
  return header;
}

bool IsFollowedRedirect(int status) {
  return status >= 300 && status < 400 && status != 304 && status != 305;
}

// One answer read as it arrives, never holding more than the limits allow:
// the head up to maxHeaderBytes, the body (as sent, chunk framing included)
// up to maxBodyBytes. The body of an error or a followed redirect is not
// read at all.
class AnswerReader {
 public:
  explicit AnswerReader(const HttpRequestOptions& options) : fOptions(options) {}

  // Takes what `socket` holds; true once the answer is whole.
  bool Read(QTcpSocket& socket) {
    while (!fDone && socket.bytesAvailable() > 0) {
      const qsizetype room =
          (fHead ? fOptions.maxBodyBytes : fOptions.maxHeaderBytes - fInterimBytes + 4) -
          fReceived.size() + 1;
      fReceived += socket.read(room);
      if (!fHead) ReadHead();
      else ReadBody();
    }
    return fDone;
  }
  // The connection closed: true when that ends the answer.
  bool Closed() {
    if (!fDone && fHead && !fChunked && fLength < 0) fDone = true;
    return fDone;
  }
  const ResponseHead& Head() const { return *fHead; }
  QByteArray Body() const { return fBody; }

 private:
  void ReadHead() {
    qsizetype end = fReceived.indexOf("\r\n\r\n");
    qsizetype bodyStart = end + 4;
    if (const qsizetype lfEnd = fReceived.indexOf("\n\n"); lfEnd >= 0 && (end < 0 || lfEnd < end)) {
      end = lfEnd;
      bodyStart = lfEnd + 2;
    }
    // Interim answers count towards the limit with the final head.
    if (fInterimBytes + (end < 0 ? fReceived.size() : end) > fOptions.maxHeaderBytes)
      throw EclOversizeError(AnswerHeaderTooLargeMessage(fOptions.maxHeaderBytes));
    if (end < 0) return;
    ResponseHead head = ParseResponseHead(fReceived.left(end));
    fReceived.remove(0, bodyStart);
    if (head.status < 200) {  // an interim answer: the real one follows
      fInterimBytes += bodyStart;
      return ReadHead();
    }
    fHead = head;
    const int status = head.status;
    fChunked = head.Value("Transfer-Encoding").toLower().contains("chunked");
    const QByteArray length = head.Value("Content-Length");
    bool valid = false;
    fLength = fChunked || length.isEmpty() ? -1 : length.toLongLong(&valid);
    if (!fChunked && !length.isEmpty() && (!valid || fLength < 0))
      throw EclSocketError(ContentLengthNotNumberMessage());
    if (status >= 400 || IsFollowedRedirect(status) || status == 204 || status == 304) {
      fDone = true;
      return;
    }
    if (fLength > fOptions.maxBodyBytes) BodyTooLarge();
    ReadBody();
  }

  void ReadBody() {
    if (fReceived.size() > fOptions.maxBodyBytes) BodyTooLarge();
    if (fChunked) {
      fDone = Dechunked(fReceived, fOptions.maxBodyBytes, fBody);
    } else if (fLength >= 0 && fReceived.size() >= fLength) {
      fBody = fReceived.left(fLength);
      fDone = true;
    } else {
      fBody = fReceived;
    }
  }

  [[noreturn]] void BodyTooLarge() const {
    throw EclOversizeError(AnswerBodyTooLargeMessage(fOptions.maxBodyBytes));
  }

  const HttpRequestOptions& fOptions;
  QByteArray fReceived;  // the head while it comes, then the body as sent
  std::optional<ResponseHead> fHead;
  qsizetype fInterimBytes = 0;  // the heads of interim answers read so far
  bool fChunked = false;
  qint64 fLength = -1;  // -1: up to the end of the connection
  QByteArray fBody;
  bool fDone = false;
};

// Sends one request and reads its answer, in a local event loop so the
// program's windows keep working; a wait without progress longer than the
// time-out ends it.
Answer Exchange(const QUrl& url, bool post, const QByteArray& body, QNetworkCookieJar& jar,
                const HttpRequestOptions& options) {
  const bool https = IsHttps(url);
  const bool proxied = !options.proxyHost.isEmpty();
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  if (proxied && !https) target = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded();
  const QByteArray request = RequestBytes(url, target, post, body, CookieHeader(jar, url), options);

  std::unique_ptr<QTcpSocket> socket(https ? new QSslSocket : new QTcpSocket);
  socket->setReadBufferSize(kSocketBuffer);
  socket->setProxy(proxied && https ? QNetworkProxy(QNetworkProxy::HttpProxy, options.proxyHost,
                                                    ProxyPort(options))
                                    : QNetworkProxy(QNetworkProxy::NoProxy));
  AnswerReader reader(options);
  std::exception_ptr failure;
  bool whole = false;
  bool ended = false;
  QEventLoop loop;
  QTimer idle;
  idle.setSingleShot(true);
  idle.setInterval(options.timeoutMs);
  const auto stop = [&](std::exception_ptr error) {
    if (ended) return;
    ended = true;
    failure = error;
    idle.stop();
    socket->abort();
    loop.quit();
  };
  const auto guarded = [&](auto&& step) {
    if (ended) return;
    try {
      step();
    } catch (...) {
      stop(std::current_exception());
    }
  };
  QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
    stop(std::make_exception_ptr(EclSocketError(ConnectionTimedOutMessage(options.timeoutMs))));
  });
  const auto send = [&] {
    socket->write(request);
    idle.start();
  };
  if (https)
    QObject::connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, &loop, send);
  else
    QObject::connect(socket.get(), &QTcpSocket::connected, &loop, send);
  QObject::connect(socket.get(), &QTcpSocket::bytesWritten, &loop, [&] { idle.start(); });
  QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, [&] {
    idle.start();
    guarded([&] {
      if (reader.Read(*socket)) {
        whole = true;
        stop(nullptr);
      }
    });
  });
  QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [&] {
    guarded([&] {
      whole = reader.Read(*socket) || reader.Closed();
      if (!whole) throw EclSocketError(ConnectionClosedEarlyMessage());
      stop(nullptr);
    });
  });
  // The host connected to (the proxy, when there is one) is looked up where
  // the program's end need not wait for it; its addresses are tried in turn.
  const QString host = proxied ? options.proxyHost : url.host();
  const quint16 port = proxied && !https ? ProxyPort(options)
                                         : static_cast<quint16>(url.port(https ? 443 : 80));
  QList<QHostAddress> addresses;
  bool connected = false;
  const auto connectNext = [&] {
    if (ended) return;
    const QString address = addresses.takeFirst().toString();
    auto* ssl = static_cast<QSslSocket*>(socket.get());
    if (proxied && https) {
      // The proxy is asked for the server by its name.
      socket->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, address, ProxyPort(options)));
      ssl->connectToHostEncrypted(url.host(), port);
    } else if (https) {
      ssl->connectToHostEncrypted(address, port, url.host());
    } else {
      socket->connectToHost(address, port);
    }
  };
  QObject::connect(socket.get(), &QTcpSocket::connected, &loop, [&] { connected = true; });
  QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop,
                   [&](QAbstractSocket::SocketError error) {
                     // The server closing ends the answer: `disconnected` decides.
                     if (ended || error == QAbstractSocket::RemoteHostClosedError) return;
                     if (!connected && !addresses.isEmpty()) {
                       socket->abort();
                       QMetaObject::invokeMethod(&loop, connectNext, Qt::QueuedConnection);
                       return;
                     }
                     stop(std::make_exception_ptr(EclSocketError(socket->errorString())));
                   });

  idle.start();
  const THostLookup lookup(host, [&](const QList<QHostAddress>& found) {
    addresses = found;
    if (!addresses.isEmpty()) connectNext();
    else stop(std::make_exception_ptr(EclSocketError(HostNotFoundMessage(host))));
  });
  if (!failure && !whole) {
    loop.exec();
    // Quitting the program ends every running event loop, this one too, and
    // a loop started after that returns at once: the answer is not whole.
    if (!ended)
      stop(std::make_exception_ptr(EclCancelledError(RequestCancelledMessage())));
  }
  if (failure) std::rethrow_exception(failure);

  const ResponseHead& head = reader.Head();
  for (const QByteArray& value : head.Values("Set-Cookie"))
    jar.setCookiesFromUrl(QNetworkCookie::parseCookies(value), url);
  Answer answer;
  answer.status = head.status;
  answer.statusLine =
      QStringLiteral("HTTP/1.1 %1 %2").arg(head.status).arg(QString::fromLatin1(head.reason)).trimmed();
  if (answer.status >= 400) throw EclHttpError(answer.statusLine, answer.status);
  answer.location = head.Value("Location");
  answer.contentEncoding = head.Value("Content-Encoding");
  answer.body = reader.Body();
  return answer;
}

QUrl RedirectTarget(const QUrl& from, const Answer& answer) {
  const QUrl target = from.resolved(QUrl(QString::fromUtf8(answer.location.trimmed())));
  const QString scheme = target.scheme().toLower();
  if (answer.location.trimmed().isEmpty() || !target.isValid() || target.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    throw EclHttpError(RedirectWithoutAddressMessage(answer.statusLine), answer.status);
  return target;
}

}  // namespace

QString PerformHttpRequest(const HttpRequestOptions& options) {
  QNetworkCookieJar jar;  // cookies live for this one call

  QUrl url(options.url);
  bool post = options.isPost;
  QByteArray body = post ? options.postData.toLatin1() : QByteArray();
  for (int followed = 0;; ++followed) {
    const Answer answer =
        Exchange(url, post, body, jar, options);
    if (!IsFollowedRedirect(answer.status))
      return ResponseText(
          DecodedContent(answer.body, answer.contentEncoding, options.maxBodyBytes),
          options.decodeUtf8);
    if (followed == kMaxRedirects)
      throw EclHttpError(TooManyRedirectsMessage(answer.statusLine), answer.status);
    url = RedirectTarget(url, answer);
    // Like browsers, a POST redirected by anything but 307 or 308 goes on as a GET.
    if (post && answer.status != 307 && answer.status != 308) {
      post = false;
      body.clear();
    }
  }
}

void HttpRequest(const QString& Url, const QString& Referer, bool DecodeUtf8, bool IsPost,
                 const QString& ProxyHost, const QString& ProxyPort, const QString& PostData,
                 const QString& ExtraHeader, QString& Response) {
  HttpRequestOptions options;
  options.url = Url;
  options.referer = Referer;
  options.decodeUtf8 = DecodeUtf8;
  options.isPost = IsPost;
  options.proxyHost = ProxyHost;
  options.proxyPort = ProxyPort;
  options.postData = PostData;
  options.extraHeader = ExtraHeader;
  Response = PerformHttpRequest(options);
  DebugDump(Url + QStringLiteral("\r\n\r\n") + Response, QString(), QString());
}

}  // namespace vok
