#include "vok_cl.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

#include "http_body.h"
#include "http_request.h"
#include "vok_ini.h"
#include "vok_tools.h"

namespace vok {

namespace {

const QByteArray kUserAgent("Mozilla/5.0 (Windows NT 6.1; rv:14.0) Gecko/20100101 Firefox/14.0.1");

struct Answer {
  int status = 0;
  QString statusLine;
  QByteArray location;
  QByteArray contentEncoding;
  QByteArray body;
};

// A header value must stay on its own line.
QByteArray HeaderValue(const QString& text, const QString& what) {
  if (text.contains(u'\r') || text.contains(u'\n'))
    throw Exception(QStringLiteral("The %1 must not contain a line break").arg(what));
  return text.toUtf8();
}

QNetworkProxy ProxyOf(const HttpRequestOptions& options) {
  if (options.proxyHost.isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
  int32_t port = 0;
  if (!TryStrToInt(options.proxyPort, port) || port < 0 || port > 65535) port = 0;
  return QNetworkProxy(QNetworkProxy::HttpProxy, options.proxyHost, static_cast<quint16>(port));
}

QNetworkRequest RequestFor(const QUrl& url, bool post, const HttpRequestOptions& options) {
  QNetworkRequest request(url);
  request.setTransferTimeout(options.timeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  // Asking for compression ourselves: the body then arrives as sent, and
  // DecodedContent undoes the encoding.
  request.setRawHeader("Accept-Encoding", "gzip, deflate");
  if (post)
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
  if (!options.referer.isEmpty())
    request.setRawHeader("Referer", HeaderValue(options.referer, QStringLiteral("referer")));
  if (!options.extraHeader.isEmpty()) {
    const QByteArray line = HeaderValue(options.extraHeader, QStringLiteral("extra header line"));
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || line.left(colon).trimmed().isEmpty())
      throw Exception(QStringLiteral("The extra header line \"%1\" has no name and colon")
                          .arg(options.extraHeader));
    request.setRawHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
  }
  return request;
}

bool IsTimeout(QNetworkReply::NetworkError error) {
  // The transfer time-out aborts the reply, which reports it as cancelled.
  return error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
}

bool IsFollowedRedirect(int status) {
  return status >= 300 && status < 400 && status != 304 && status != 305;
}

// Watches one reply as it arrives and breaks it off once its header or body
// passes the limits, so an endless or huge answer is never held whole.
class SizeGuard {
 public:
  SizeGuard(QNetworkReply& reply, const HttpRequestOptions& options)
      : fReply(reply), fOptions(options) {}

  void HeaderArrived() {
    qsizetype size = 0;
    for (const auto& [name, value] : fReply.rawHeaderPairs()) size += name.size() + value.size() + 4;
    if (size > fOptions.maxHeaderBytes)
      BreakOff(QStringLiteral("The answer's header is larger than %1 bytes")
                   .arg(fOptions.maxHeaderBytes));
    const QVariant length = fReply.header(QNetworkRequest::ContentLengthHeader);
    if (KeepsBody() && length.isValid() && length.toLongLong() > fOptions.maxBodyBytes)
      BodyTooLarge();
  }

  void BodyArrived() {
    while (fReason.isEmpty() && fReply.bytesAvailable() > 0) {
      const QByteArray part = fReply.read(fOptions.maxBodyBytes + 1);
      if (!KeepsBody()) continue;  // an error page or a redirect: not needed
      fBody += part;
      if (fBody.size() > fOptions.maxBodyBytes) BodyTooLarge();
    }
  }

  // Throws EclOversizeError when the reply was broken off.
  void Check() const {
    if (!fReason.isEmpty()) throw EclOversizeError(fReason);
  }
  QByteArray Body() const { return fBody; }

 private:
  bool KeepsBody() const {
    const QVariant status = fReply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() < 400 && !IsFollowedRedirect(status.toInt());
  }
  void BodyTooLarge() {
    BreakOff(QStringLiteral("The answer's body is larger than %1 bytes").arg(fOptions.maxBodyBytes));
  }
  void BreakOff(const QString& reason) {
    if (!fReason.isEmpty()) return;
    fReason = reason;
    fBody.clear();
    fReply.abort();
  }

  QNetworkReply& fReply;
  const HttpRequestOptions& fOptions;
  QString fReason;
  QByteArray fBody;
};

Answer Exchange(QNetworkAccessManager& manager, const QNetworkRequest& request, bool post,
                const QByteArray& body, const HttpRequestOptions& options) {
  const std::unique_ptr<QNetworkReply> reply(post ? manager.post(request, body)
                                                  : manager.get(request));
  SizeGuard guard(*reply, options);
  // Qt buffers no more of the body than one read takes.
  reply->setReadBufferSize(options.maxBodyBytes + 1);
  if (!reply->isFinished()) {
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop,
                     [&guard] { guard.HeaderArrived(); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop,
                     [&guard] { guard.BodyArrived(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  guard.Check();
  guard.HeaderArrived();
  guard.BodyArrived();
  guard.Check();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  Answer answer;
  if (status.isValid()) {
    answer.status = status.toInt();
    answer.statusLine =
        QStringLiteral("HTTP/1.1 %1 %2")
            .arg(answer.status)
            .arg(QString::fromLatin1(
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()))
            .trimmed();
    if (answer.status >= 400) throw EclHttpError(answer.statusLine, answer.status);
  }
  if (IsTimeout(reply->error()))
    throw EclSocketError(
        QStringLiteral("Connection timed out (no answer within %1 ms)").arg(options.timeoutMs));
  if (reply->error() != QNetworkReply::NoError || !status.isValid())
    throw EclSocketError(reply->errorString());
  answer.location = reply->rawHeader("Location");
  answer.contentEncoding = reply->rawHeader("Content-Encoding");
  answer.body = guard.Body();
  return answer;
}

QUrl RedirectTarget(const QUrl& from, const Answer& answer) {
  const QUrl target = from.resolved(QUrl(QString::fromUtf8(answer.location.trimmed())));
  const QString scheme = target.scheme().toLower();
  if (answer.location.trimmed().isEmpty() || !target.isValid() || target.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    throw EclHttpError(
        QStringLiteral("Redirect without a usable address (%1)").arg(answer.statusLine),
        answer.status);
  return target;
}

}  // namespace

QString PerformHttpRequest(const HttpRequestOptions& options) {
  QNetworkAccessManager manager;
  manager.setCookieJar(new QNetworkCookieJar(&manager));
  manager.setProxy(ProxyOf(options));

  QUrl url(options.url);
  bool post = options.isPost;
  QByteArray body = post ? options.postData.toLatin1() : QByteArray();
  for (int followed = 0;; ++followed) {
    const Answer answer =
        Exchange(manager, RequestFor(url, post, options), post, body, options);
    if (!IsFollowedRedirect(answer.status))
      return ResponseText(
          DecodedContent(answer.body, answer.contentEncoding, options.maxBodyBytes),
          options.decodeUtf8);
    if (followed == kMaxRedirects)
      throw EclHttpError(QStringLiteral("Too many redirects (%1)").arg(answer.statusLine),
                         answer.status);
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
