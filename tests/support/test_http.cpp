/*
 * Tests vok::HttpRequest and vok::PerformHttpRequest against a local TestHttpServer. Most cases
 * build their own server, so Received() holds only that case's requests. Each test routes paths to
 * canned, endless or dripping answers, makes one request that returns only when done, and checks
 * the text handed back, the exception type or what the server recorded. A failing request must
 * leave the caller's response string as it was, so many cases preset it to "kept" and check it
 * afterwards. The request spins its own event loop, so timers, extra sockets and the quit poll in
 * the last test keep being served while it waits.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "support/http_request.h"
#include "support/vok_cl.h"
#include "support/vok_tools.h"
#include "test_http_compress.h"
#include "test_http_server.h"

using vok_test::Compressed;
using vok_test::HttpAnswer;
using vok_test::HttpExchange;
using vok_test::TestHttpServer;

namespace {

// Builds a chunked HTTP/1.1 answer where each chunk is prefixed by its length in hex. For example,
// "04\nver" becomes 6, CR LF, the six bytes, CR LF, and a 0x10000-byte chunk gets the prefix
// 10000. The final zero-length chunk with its empty trailer ends the body.
QByteArray Chunked(const QList<QByteArray>& chunks, const QList<QByteArray>& headerLines = {}) {
  QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n";
  for (const QByteArray& line : headerLines) answer += line + "\r\n";
  answer += "\r\n";
  for (const QByteArray& chunk : chunks)
    answer += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
  return answer + "0\r\n\r\n";
}

// Plain GET with no referer, proxy, post data or extra header. The positional arguments run: url,
// referer, decodeUtf8, post flag, proxy host, proxy port, post data, extra header, output.
QString Get(const QString& url, bool decodeUtf8 = true) {
  QString response;
  vok::HttpRequest(url, QString(), decodeUtf8, false, QString(), QString(), QString(), QString(),
                   response);
  return response;
}

// A redirect chain: /hop?n=K sends on to /hop?n=K-1, and /hop?n=0 answers.
QByteArray Hop(const HttpExchange& request) {
  const int n = request.Query("n").toInt();
  if (n == 0) return HttpAnswer(200, "OK", "arrived");
  // Each hop costs one request, so starting at n=15 takes 16 requests: 15 redirects plus the final
  // answer.
  return HttpAnswer(302, "Found", QByteArray(), {"Location: /hop?n=" + QByteArray::number(n - 1)});
}

TEST(HttpRequest, DeliversTheBodyAsCrLfLines) {
  // Compressed's second argument picks the wrapper as used here: 15 + 16 in every gzip case, 15
  // for deflate.
  const QByteArray gzipped = Compressed("bin=1004\nver=1.4\n", 15 + 16);
  struct Case {
    const char* name;
    QByteArray answer;
    bool decodeUtf8;
    QString expected;
  };
  // Every line comes back ending in CR LF, the last one included. A lone CR, a lone LF and CR LF
  // each count as one break, and an empty body stays empty without gaining a break. With
  // decodeUtf8 false each byte becomes one character, unless a UTF-8 byte-order mark is present.
  // The chunked gzip case splits the compressed stream at byte 7, so unpacking must continue
  // across chunk borders.
  const Case cases[] = {
      {"one line without a break", HttpAnswer(200, "OK", "bin=1004"), true, "bin=1004\r\n"},
      {"LF-only lines", HttpAnswer(200, "OK", "a\nb\n\nc\n"), true, "a\r\nb\r\n\r\nc\r\n"},
      {"CR and CR LF lines", HttpAnswer(200, "OK", "a\rb\r\nc"), true, "a\r\nb\r\nc\r\n"},
      {"empty body", HttpAnswer(200, "OK", ""), true, ""},
      {"gzip body", HttpAnswer(200, "OK", gzipped, {"Content-Encoding: gzip"}), true,
       "bin=1004\r\nver=1.4\r\n"},
      {"deflate body", HttpAnswer(200, "OK", Compressed("x=1", 15), {"Content-Encoding: deflate"}),
       true, "x=1\r\n"},
      {"chunked body", Chunked({"bin=", "10", "04\nver", "=1.4"}), true, "bin=1004\r\nver=1.4\r\n"},
      {"chunked gzip body", Chunked({gzipped.left(7), gzipped.mid(7)}, {"Content-Encoding: gzip"}),
       true, "bin=1004\r\nver=1.4\r\n"},
      {"Cyrillic decoded as UTF-8", HttpAnswer(200, "OK", "\xD0\x96"), true,
       QString::fromUtf8("Ж\r\n")},
      {"Cyrillic decoded as 8-bit", HttpAnswer(200, "OK", "\xD0\x96"), false,
       QString(QChar(0xD0)) + QChar(0x96) + "\r\n"},
      {"UTF-8 byte-order mark wins over 8-bit", HttpAnswer(200, "OK", "\xEF\xBB\xBF\xD0\x96"),
       false, QString::fromUtf8("Ж\r\n")},
      {"status below 400 counts as success", HttpAnswer(203, "Non-Authoritative", "ok"), true,
       "ok\r\n"},
      {"HTTP/1.0 answer read to the end of the connection", "HTTP/1.0 200 OK\r\n\r\nbin=1004", true,
       "bin=1004\r\n"},
      {"interim answer before the real one",
       "HTTP/1.1 100 Continue\r\n\r\n" + HttpAnswer(200, "OK", "bin=1004"), true, "bin=1004\r\n"},
      {"x-gzip body", HttpAnswer(200, "OK", gzipped, {"Content-Encoding: x-gzip"}), true,
       "bin=1004\r\nver=1.4\r\n"},
      {"gzip body of two members",
       HttpAnswer(200, "OK", Compressed("bin=1004\n", 31) + Compressed("ver=1.4\n", 31),
                  {"Content-Encoding: gzip"}),
       true, "bin=1004\r\nver=1.4\r\n"},
      {"UTF-16 body with a lone surrogate",
       HttpAnswer(200, "OK", QByteArray("\xFF\xFE\x00\xD8\n\x00" "b\0i\0n\0=\0" "1\0" "0\0" "0\0" "4\0", 22)),
       true, QString(QChar(QChar::ReplacementCharacter)) + "\r\nbin=1004\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case keeps one canned answer from reaching the next case.
    TestHttpServer server;
    const QByteArray answer = c.answer;
    // The answer is captured by value, so the route owns its own copy for as long as the server
    // may call it.
    server.Route("/v", [answer](const HttpExchange&) { return answer; });
    EXPECT_EQ(Get(server.Url("/v"), c.decodeUtf8), c.expected);
  }
}

// An answer far over the size limits is broken off as soon as a limit is
// passed: the request ends quickly with EclOversizeError, having read only a
// little more than the limit.
TEST(HttpRequest, BreaksOffAnswersOverTheSizeLimits) {
  // A megabyte of zeros compresses to a small member, so each filler write unpacks to far more
  // than it costs to send.
  const QByteArray megabyteOfZeros = Compressed(QByteArray(1 << 20, '\0'), 15 + 16);
  struct Case {
    const char* name;
    QByteArray head;    // sent first
    QByteArray filler;  // then sent again and again while the client reads
  };
  // The cases cover each part of an answer that could grow without end: the body in plain, gzip
  // and chunked form, a Content-Length past the limit, header lines, the status line, and repeated
  // 100 Continue answers. The last case sends a megabyte of header in one piece.
  const Case cases[] = {
      {"endless plain body", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
       QByteArray(64 * 1024, 'x')},
      {"endless gzip body, each member a megabyte of zeros",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n",
       megabyteOfZeros},
      {"endless chunked body",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
       "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n"},
      {"half a gigabyte announced",
       "HTTP/1.1 200 OK\r\nContent-Length: 536870912\r\nConnection: close\r\n\r\n",
       QByteArray(64 * 1024, 'x')},
      {"endless header", "HTTP/1.1 200 OK\r\n",
       QByteArray("X-Filler: ") + QByteArray(1000, 'h') + "\r\n"},
      {"endless status line", "HTTP/1.1 200 ", QByteArray(64 * 1024, 'r')},
      {"endless interim answers", "HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 100 Continue\r\n\r\n"},
      {"header of a megabyte",
       "HTTP/1.1 200 OK\r\n" + (QByteArray("X-Filler: ") + QByteArray(1000, 'h') + "\r\n").repeated(1000) +
           "\r\n",
       QByteArray(64 * 1024, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server;
    server.RouteEndless("/big", c.head, c.filler);
    QElapsedTimer clock;
    clock.start();
    QString response = "kept";
    EXPECT_THROW(vok::HttpRequest(server.Url("/big"), QString(), true, false, QString(), QString(),
                                  QString(), QString(), response),
                 vok::EclOversizeError);
    // The 5000 ms bound shows the limit ended the request; the server never ends these answers by
    // itself.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(response, "kept");
    // Only what the sockets' buffers hold passes the limit.
    EXPECT_LT(server.EndlessBytesSent(), 4 << 20);
  }
}

// A gzip body within the limit as sent that unpacks past it: decoding
// stops at the limit instead of unpacking the whole.
TEST(HttpRequest, RefusesABodyThatUnpacksPastTheLimit) {
  const QByteArray member = Compressed(QByteArray(1 << 20, '\0'), 15 + 16);
  QByteArray bomb;
  for (int i = 0; i < 40; ++i) bomb += member;  // 40 MB unpacked
  vok::HttpRequestOptions options;
  // Guards the premise: the compressed size is under maxBodyBytes, so only the unpacked size can
  // raise EclOversizeError.
  ASSERT_LT(bomb.size(), options.maxBodyBytes);
  TestHttpServer server;
  server.Route("/bomb", [bomb](const HttpExchange&) {
    return HttpAnswer(200, "OK", bomb, {"Content-Encoding: gzip"});
  });
  options.url = server.Url("/bomb");
  EXPECT_THROW(vok::PerformHttpRequest(options), vok::EclOversizeError);
}

TEST(HttpRequest, SendsItsHeadersAndIgnoresPostDataForGet) {
  TestHttpServer server;
  server.Route("/v", [](const HttpExchange&) { return HttpAnswer(200, "OK", "ok"); });
  QString response;
  // A proxy port is given without a proxy host, and post data is given with the post flag false.
  // The request still goes straight to the server as a GET with an empty body.
  vok::HttpRequest(server.Url("/v"), "http://example.test/from", true, false, QString(), "3128",
                   "ignored=1", "X-Token: 42", response);
  ASSERT_EQ(server.Received().size(), 1);
  const HttpExchange& request = server.Received().first();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/v");
  EXPECT_EQ(request.body, "");
  // The User-Agent is a fixed browser string, and Accept-Encoding asks for exactly the two codings
  // the client unpacks.
  EXPECT_EQ(request.Header("User-Agent"),
            "Mozilla/5.0 (Windows NT 6.1; rv:14.0) Gecko/20100101 Firefox/14.0.1");
  EXPECT_EQ(request.Header("Accept-Encoding"), "gzip, deflate");
  EXPECT_EQ(request.Header("Referer"), "http://example.test/from");
  EXPECT_EQ(request.Header("X-Token"), "42");
  EXPECT_EQ(response, "ok\r\n");
}

TEST(HttpRequest, PostsTheTextBodyAsLatin1) {
  struct Case {
    QString postData;
    QByteArray sent;
  };
  // The é is one character that Latin-1 sends as the single byte 0xE9, giving a body of 13 bytes.
  // An empty post sends an empty body with Content-Length 0.
  const Case cases[] = {{QString::fromUtf8("name=Jos\u00e9&n=1"), "name=Jos\xE9&n=1"},
                        {QString(), ""}};
  for (const Case& c : cases) {
    TestHttpServer server;
    server.Route("/post", [](const HttpExchange&) { return HttpAnswer(200, "OK", "done"); });
    QString response;
    vok::HttpRequest(server.Url("/post"), QString(), true, true, QString(), QString(), c.postData,
                     QString(), response);
    ASSERT_EQ(server.Received().size(), 1);
    EXPECT_EQ(server.Received().first().method, "POST");
    EXPECT_EQ(server.Received().first().body, c.sent);
    EXPECT_EQ(server.Received().first().Header("Content-Length"),
              QByteArray::number(c.sent.size()));
    EXPECT_EQ(response, "done\r\n");
  }
}

TEST(HttpRequest, FollowsFifteenRedirectsAndRefusesTheSixteenth) {
  TestHttpServer server;
  server.Route("/hop", Hop);
  EXPECT_EQ(Get(server.Url("/hop?n=15")), "arrived\r\n");
  // Sixteen requests, for n=15 down to n=0.
  EXPECT_EQ(server.Received().size(), 16);

  QString response = "kept";
  try {
    // Starting at n=16 needs a sixteenth redirect, which is refused, so the last 302 surfaces as
    // EclHttpError carrying that status.
    vok::HttpRequest(server.Url("/hop?n=16"), QString(), true, false, QString(), QString(),
                     QString(), QString(), response);
    FAIL() << "sixteen redirects were followed";
  } catch (const vok::EclHttpError& e) {
    EXPECT_EQ(e.ErrorCode(), 302);
  }
  EXPECT_EQ(response, "kept");
  // The refused chain also made 16 requests, n=16 down to n=1, before the client stopped.
  EXPECT_EQ(server.Received().size(), 16 + 16);
}

TEST(HttpRequest, CookieSetByARedirectGoesToItsTarget) {
  TestHttpServer server;
  server.Route("/login", [](const HttpExchange&) {
    return HttpAnswer(302, "Found", QByteArray(),
                      {"Location: /home", "Set-Cookie: session=abc123; Path=/"});
  });
  server.Route("/home", [](const HttpExchange& request) {
    return HttpAnswer(200, "OK", "cookie=" + request.Header("Cookie"));
  });
  // The cookie set by the 302 travels with the follow-up request to /home within the same call.
  EXPECT_EQ(Get(server.Url("/login")), "cookie=session=abc123\r\n");
  // Nothing survives the call: a new request starts without the cookie.
  EXPECT_EQ(Get(server.Url("/home")), "cookie=\r\n");
}

TEST(HttpRequest, HttpErrorsCarryTheStatusAndKeepTheResponse) {
  struct Case {
    const char* name;
    QByteArray answer;
    int code;
    QString message;
  };
  // A 401 with a challenge is reported, not answered, since no credentials are given. A 302
  // without Location cannot be followed, so it becomes an error with its own status.
  const Case cases[] = {
      {"not found", HttpAnswer(404, "Not Found", "gone"), 404, "HTTP/1.1 404 Not Found"},
      {"server error", HttpAnswer(500, "Internal Server Error", ""), 500,
       "HTTP/1.1 500 Internal Server Error"},
      {"authentication without credentials",
       HttpAnswer(401, "Unauthorized", "", {"WWW-Authenticate: Basic realm=\"x\""}), 401,
       "HTTP/1.1 401 Unauthorized"},
      {"redirect without a location", HttpAnswer(302, "Found", ""), 302, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server;
    const QByteArray answer = c.answer;
    server.Route("/v", [answer](const HttpExchange&) { return answer; });
    QString response = "kept";
    try {
      vok::HttpRequest(server.Url("/v"), QString(), true, false, QString(), QString(), QString(),
                       QString(), response);
      ADD_FAILURE() << "no error raised";
    } catch (const vok::EclHttpError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code);
      // An empty expected message means only the status code is checked, as for the redirect
      // without a Location.
      if (!c.message.isEmpty()) {
        EXPECT_EQ(e.Message(), c.message);
      }
    }
    EXPECT_EQ(response, "kept");
  }
}

TEST(HttpRequest, NetworkFailuresRaiseSocketErrors) {
  // The probe listens and is then destroyed, leaving a port that was just free and now has no
  // listener, so a connection to it is expected to be refused.
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    closedPort = probe.serverPort();
  }
  // Speaks plain HTTP at once to whoever connects, a TLS client included.
  QTcpServer plain;
  plain.listen(QHostAddress::LocalHost);
  QObject::connect(&plain, &QTcpServer::newConnection, [&plain] {
    QTcpSocket* socket = plain.nextPendingConnection();
    socket->write(HttpAnswer(200, "OK", "plain"));
    socket->disconnectFromHost();
  });
  TestHttpServer server;
  server.Route("/bad-gzip", [](const HttpExchange&) {
    return HttpAnswer(200, "OK", "not gzip at all", {"Content-Encoding: gzip"});
  });
  struct Case {
    const char* name;
    QString url;
    QString proxyHost;
    QString proxyPort;
  };
  // Failures while connecting, with a non-numeric proxy port, while unpacking, and in the TLS
  // handshake must all surface as EclSocketError.
  const Case cases[] = {
      {"connection refused", QStringLiteral("http://127.0.0.1:%1/v").arg(closedPort), "", ""},
      {"proxy port that is no number", server.Url("/v"), "127.0.0.1", "abc"},
      {"damaged gzip body", server.Url("/bad-gzip"), "", ""},
      {"https to a server that speaks plain HTTP",
       QStringLiteral("https://127.0.0.1:%1/v").arg(plain.serverPort()), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString response = "kept";
    EXPECT_THROW(vok::HttpRequest(c.url, QString(), true, false, c.proxyHost, c.proxyPort,
                                  QString(), QString(), response),
                 vok::EclSocketError);
    EXPECT_EQ(response, "kept");
  }
}

TEST(HttpRequest, GoesThroughTheProxy) {
  TestHttpServer proxy;
  proxy.Route("/version.txt", [](const HttpExchange&) { return HttpAnswer(200, "OK", "bin=1"); });
  QString response;
  // A .invalid host cannot resolve, so the answer can only have come through the proxy. The proxy
  // must receive the absolute URL as its request target.
  vok::HttpRequest("http://updates.invalid/version.txt", QString(), true, false, "127.0.0.1",
                   QString::number(proxy.Port()), QString(), QString(), response);
  EXPECT_EQ(response, "bin=1\r\n");
  ASSERT_EQ(proxy.Received().size(), 1);
  EXPECT_EQ(proxy.Received().first().target, "http://updates.invalid/version.txt");
}

TEST(HttpRequest, ServerThatNeverAnswersTimesOut) {
  TestHttpServer server;
  server.Route("/silent", [](const HttpExchange&) { return QByteArray(); });
  vok::HttpRequestOptions options;
  options.url = server.Url("/silent");
  options.timeoutMs = 300;
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(vok::PerformHttpRequest(options), vok::EclSocketError);
  // The 250 ms lower bound leaves room for timer imprecision while still showing the 300 ms
  // timeout was waited out. The upper bound shows the request did end.
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST(HttpRequest, EventsKeepBeingServedDuringTheRequest) {
  TestHttpServer server;
  server.Route(
      "/slow", [](const HttpExchange&) { return HttpAnswer(200, "OK", "late"); }, 400);
  int ticks = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start();
  EXPECT_EQ(Get(server.Url("/slow")), "late\r\n");
  // Ten ticks of a 10 ms timer need about 100 ms of event processing while Get is still waiting.
  // That holds only if the request runs an event loop instead of blocking.
  EXPECT_GE(ticks, 10);
}

TEST(HttpRequest, RefusesHeaderTextThatWouldStartANewLine) {
  TestHttpServer server;
  server.Route("/v", [](const HttpExchange&) { return HttpAnswer(200, "OK", "ok"); });
  struct Case {
    QString referer;
    QString extraHeader;
  };
  // A CR LF in the referer and a bare LF in the extra header would each start an injected header
  // line. An extra header without a colon is not a header at all.
  const Case cases[] = {
      {"http://a/\r\nX-Evil: 1", ""}, {"", "X-A: 1\nX-Evil: 1"}, {"", "no colon"}};
  for (const Case& c : cases) {
    QString response = "kept";
    EXPECT_THROW(vok::HttpRequest(server.Url("/v"), c.referer, true, false, QString(), QString(),
                                  QString(), c.extraHeader, response),
                 vok::Exception);
    EXPECT_EQ(response, "kept");
  }
  // Refusal happens before any request is sent: the server records none.
  EXPECT_TRUE(server.Received().isEmpty());
}

TEST(HttpRequest, DumpsTheAnswerOnlyAfterSuccessWhenSwitchedOn) {
  QTemporaryDir dir;
  // Points the program's file path into the temporary directory, so the dump's data folder is
  // created there and removed along with it.
  vok::OverrideProgramFilePath(dir.filePath("quenlivar"));
  vok::DebugDumpEnabled = true;
  TestHttpServer server;
  server.Route("/v", [](const HttpExchange&) { return HttpAnswer(200, "OK", "bin=7"); });
  QString response;
  EXPECT_THROW(vok::HttpRequest(server.Url("/missing"), QString(), true, false, QString(),
                                QString(), QString(), QString(), response),
               vok::EclHttpError);
  // A failed request writes nothing, not even the data folder.
  EXPECT_FALSE(QDir(dir.filePath("data")).exists());
  vok::HttpRequest(server.Url("/v"), QString(), true, false, QString(), QString(), QString(),
                   QString(), response);
  // Both globals are put back so later tests neither dump nor write under the temporary path.
  vok::DebugDumpEnabled = false;
  vok::OverrideProgramFilePath(QString());

  const QStringList files = QDir(dir.filePath("data")).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  QFile dump(dir.filePath("data/" + files.first()));
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  // The dump holds the URL, a blank line, then the body as delivered with CR LF line ends, stored
  // as UTF-8.
  EXPECT_EQ(dump.readAll(), (server.Url("/v") + "\r\n\r\nbin=7\r\n").toUtf8());
}

}  // namespace

// Quitting the program ends every event loop, the request's own one too.
// The request then gives up: whatever of the answer had come is dropped.
TEST(HttpRequest, QuittingBreaksTheRequestOffWithoutAnAnswer) {
  const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\nConnection: close\r\n\r\n";
  // The 10 bytes of bin=999999 plus 390 filler bytes make exactly the 400 that Content-Length
  // announces.
  const QByteArray answer = head + "bin=999999" + QByteArray(390, 'x');
  struct Case {
    const char* name;
    qsizetype firstBytes;  // what the server sends at once; -1: nothing ever
    qsizetype quitAfter;   // the bytes sent when the program quits
  };
  // The silent case quits once the request arrives. The other two quit 10 bytes into the head or
  // 10 bytes into the body.
  const Case cases[] = {
      {"silent server", -1, 0},
      {"head dripping", 0, 10},
      {"body dripping", head.size(), head.size() + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server;
    if (c.firstBytes < 0)
      server.Route("/v", [](const HttpExchange&) { return QByteArray(); });
    else
      server.RouteDripping("/v", answer, c.firstBytes, 20);
    QString response = "kept";
    bool cancelled = false;
    // Started from inside exec, so the request runs nested in the application's event loop when
    // exit is called.
    QTimer::singleShot(0, [&] {
      try {
        vok::HttpRequest(server.Url("/v"), QString(), true, false, QString(), QString(), QString(),
                         QString(), response);
      } catch (const vok::EclCancelledError&) {
        cancelled = true;
      }
    });
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
      // Polled every 5 ms. It quits only after the server holds the request and has dripped at
      // least quitAfter bytes.
      if (server.Received().size() == 1 && server.DrippedBytesSent() >= c.quitAfter)
        QCoreApplication::exit(0);
    });
    quit.start(5);
    QCoreApplication::exec();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(response, "kept");
    // Less than the whole answer was sent, so the quit came mid-answer rather than after a
    // complete response.
    EXPECT_LT(server.DrippedBytesSent(), answer.size());
  }
}
